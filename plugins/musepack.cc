// SPDX-License-Identifier: MIT
#include "musepack.h"

#include "record_fields.h"

#include <array>
#include <cstddef>

namespace musepack {
namespace {

// " kbps" after the bitrate; looked for by its letters, as a record of blanks
// would give a search for the blank a candidate at every byte.
constexpr std::string_view BITRATE_UNIT = "kbps";
constexpr char UNIT_GAP = ' ';
// Between the columns: blanks, and '|' in some builds.
constexpr char COLUMN_BAR = '|';
constexpr char DECIMAL_POINT_CHARACTER = '.';
constexpr double PERCENT_COMPLETE = 100.0;

// Errors before warnings, as a record may hold two of these words.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 4>{{
    {"ERROR", RECORD_ERROR},
    // mpcenc's refusal to overwrite an output.
    {"*** Canceled overwrite ***", RECORD_ERROR},
    {"WARNING", RECORD_WARNING},
    // mpcenc's warning about a WAVE header whose length does not match the file.
    {"WAVE file has incorrect header", RECORD_WARNING},
}});
// mpcdec's last line, after the count of samples.
constexpr std::string_view DECODER_CLOSING = " samples decoded in ";
// mpcenc's question before it overwrites an output.
constexpr std::string_view OVERWRITE_QUESTION = "already exists, overwrite";

// A figure's characters: digits and the decimal point.
bool is_number_character(char c)
{
    return is_decimal_digit(c) || c == DECIMAL_POINT_CHARACTER;
}

bool is_column_gap(char c)
{
    return c == ' ' || c == COLUMN_BAR;
}

// Where the run of number characters that ends at `end` starts. Looked for
// byte by byte: a figure is a few bytes long.
size_t number_start(std::string_view text, size_t end)
{
    while (end > 0 && is_number_character(text[end - 1]))
        --end;
    return end;
}

// Reads `text`, a run of number characters, as one figure ("45.1").
// Returns 0 and sets `value`, or -1.
int read_figure(std::string_view text, double* value)
{
    double figure = 0.0;
    if (text.empty() || read_number(text, ENCODER_FIGURE, &figure) != text.size())
        return -1;
    *value = figure;
    return 0;
}

// The percentage of the status line whose " kbps" starts at `unit`: the
// number two columns before it. Returns 0 and sets `percent`, or -1.
int percentage_before(std::string_view record, size_t unit, double* percent)
{
    const size_t bitrate_start = number_start(record, unit);
    if (bitrate_start == unit || bitrate_start == 0)
        return -1;
    size_t end = bitrate_start;
    while (end > 0 && is_column_gap(record[end - 1]))
        --end;
    if (end == 0 || end == bitrate_start)
        return -1;
    const size_t start = number_start(record, end);
    const std::string_view figure = text_part(record, start, end - start);
    // mpcenc prints "%5.1f", which puts no zero before another digit. Read,
    // "099.9" would be a figure, and "100.0", alike but for its digits, the
    // closing line: the digits would decide what the record is.
    if (figure.size() > 1 && figure[0] == '0' && is_decimal_digit(figure[1]))
        return -1;
    return read_figure(figure, percent);
}

// "2646000 samples decoded in 60 ms": a count right before the words.
bool is_decoder_closing(std::string_view record)
{
    const size_t at = find_text(record, DECODER_CLOSING);
    return at != std::string_view::npos && at > 0 && is_decimal_digit(record[at - 1]);
}

// Where the first " kbps" starts, or npos.
size_t bitrate_unit(std::string_view record)
{
    for (size_t at = find_text(record, BITRATE_UNIT); at != std::string_view::npos;
         at = find_text(record, BITRATE_UNIT, at + 1)) {
        if (at > 0 && record[at - 1] == UNIT_GAP)
            return at - 1;
    }
    return std::string_view::npos;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    RecordReading reading = message_by_word(record, MESSAGES);
    if (reading.kind != RECORD_NOTHING)
        return reading;
    if (is_decoder_closing(record)) {
        reading.kind = RECORD_CLOSING;
        return reading;
    }
    if (holds_text(record, OVERWRITE_QUESTION)) {
        reading.kind = RECORD_WARNING;
        reading.message = trim_blanks(record);
        return reading;
    }
    const size_t unit = bitrate_unit(record);
    double percent = 0.0;
    if (unit == std::string_view::npos || percentage_before(record, unit, &percent) != 0)
        return reading;
    if (percent == PERCENT_COMPLETE)
        reading.kind = RECORD_CLOSING;
    else if (percent > 0.0 && percent < PERCENT_COMPLETE)
        reading.kind = RECORD_FIGURE;
    reading.fraction = percent / PERCENT_COMPLETE;
    return reading;
}

} // namespace musepack
