// SPDX-License-Identifier: MIT
#include "flac.h"

#include "record_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace flac {
namespace {

constexpr std::string_view FIGURE_END = "% complete";
constexpr double PERCENT_COMPLETE = 100.0;
// Three digits hold every figure up to 100.
constexpr size_t MOST_FIGURE_DIGITS = 3;

constexpr std::string_view CLOSING_START = "wrote ";
constexpr std::string_view CLOSING_END = " bytes";

// What a decode and a test print in place of the last figure, after the
// input's name where no figure came before ("x.flac: done").
constexpr std::string_view DECODE_CLOSING = "done";
constexpr std::string_view TEST_CLOSING = "ok";
// The input's name ends where its figure or closing line starts.
constexpr std::string_view NAME_END = ": ";
// A file of several that flac cannot open it names in its error alone.
constexpr std::string_view OPEN_FAILURE = "ERROR: can't open input file ";

constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 3>{{
    {"ERROR", RECORD_ERROR},
    {"WARNING", RECORD_WARNING},
    // A frame the decoder could not read: it goes on with the next one, and
    // ends with an ERROR line unless told to go on through errors (-F).
    {"*** Got error code", RECORD_WARNING},
}});

// The figure that ends where "% complete" starts. Returns 0 and sets
// `percent`, or -1 when no digit stands right before it.
int figure_before(std::string_view record, size_t end, double* percent)
{
    size_t start = end;
    while (start > 0 && end - start < MOST_FIGURE_DIGITS + 1 && is_decimal_digit(record[start - 1]))
        --start;
    // A sign makes it a number below 0, which flac never prints as a figure.
    const bool signed_number = start > 0 && record[start - 1] == '-';
    if (start == end || end - start > MOST_FIGURE_DIGITS || signed_number)
        return -1;
    return read_number(text_part(record, start, end - start), ENCODER_COUNT, percent) > 0 ? 0 : -1;
}

// "wrote" and a count of bytes: flac's last line, whatever stands before it.
bool is_closing(std::string_view record)
{
    const size_t start = find_text(record, CLOSING_START);
    if (start == std::string_view::npos)
        return false;
    size_t at = start + CLOSING_START.size();
    const size_t digits = at;
    while (at < record.size() && is_decimal_digit(record[at]))
        ++at;
    return at > digits && text_part(record, at).starts_with(CLOSING_END);
}

// "done" or "ok", alone or after the input's name.
bool is_decode_closing(std::string_view record)
{
    const std::string_view text = trim_blanks(record);
    for (const std::string_view closing : {DECODE_CLOSING, TEST_CLOSING}) {
        if (text == closing ||
            (text.ends_with(closing) && text_part(text, 0, text.size() - closing.size()).ends_with(NAME_END)))
            return true;
    }
    return false;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    RecordReading reading = message_by_word(record, MESSAGES);
    if (reading.kind != RECORD_NOTHING)
        return reading;
    if (is_closing(record) || is_decode_closing(record)) {
        reading.kind = RECORD_CLOSING;
        return reading;
    }
    const size_t end = find_text(record, FIGURE_END);
    double percent = 0.0;
    if (end != std::string_view::npos && figure_before(record, end, &percent) == 0 && percent <= PERCENT_COMPLETE) {
        reading.kind = RECORD_FIGURE;
        reading.fraction = percent / PERCENT_COMPLETE;
    }
    return reading;
}

std::string_view read_file(std::string_view record)
{
    if (record.starts_with(OPEN_FAILURE)) {
        const std::string_view rest = text_part(record, OPEN_FAILURE.size());
        return text_part(rest, 0, find_text(rest, NAME_END));
    }
    const size_t end = find_text(record, NAME_END);
    if (end == 0 || end == std::string_view::npos)
        return {};
    const std::string_view rest = text_part(record, end + NAME_END.size());
    const bool figure = find_text(rest, FIGURE_END) != std::string_view::npos;
    return figure || is_closing(rest) || is_decode_closing(record) ? text_part(record, 0, end) : std::string_view();
}

} // namespace flac
