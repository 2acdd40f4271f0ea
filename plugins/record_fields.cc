// SPDX-License-Identifier: MIT
#include "record_fields.h"

#include <cstdint>

namespace {

constexpr double PERCENT_COMPLETE = 100.0;
// The most digits before a marker that read_percent_before looks back over.
constexpr size_t MOST_FIGURE_DIGITS = ENCODER_COUNT.most_digits;
constexpr std::string_view NAME_END = ": ";

// True when `text` starts with `word` as a word of its own: an input named
// "ERROR-take2.wav" is no error.
bool starts_with_word(std::string_view text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    const std::string_view rest = text_part(text, word.size());
    return rest.empty() || rest.front() == ':' || is_blank(rest.front());
}

// Reads a whole count at the start of `text`; returns the bytes it took, 0 for none.
size_t read_count(std::string_view text, double* count)
{
    return read_number(text, ENCODER_COUNT, count);
}

} // namespace

RecordReading message_by_prefix(std::string_view record, std::span<const MessagePrefix> prefixes,
                                const ByteSet& first_bytes)
{
    const std::string_view start = skip_blanks(record);
    if (start.empty() || !first_bytes.holds(start.front()))
        return {};
    const std::string_view message = trim_blanks(start);
    for (const MessagePrefix& known : prefixes) {
        // The first byte tells most prefixes apart, without a call to compare the rest.
        if (message.front() == known.prefix.front() && message.starts_with(known.prefix))
            return {known.kind, 0.0, message};
    }
    return {};
}

int message_line(std::string_view record, std::string_view word, std::string_view* message)
{
    // Most records hold no such word; a search for it is the quickest no.
    if (!holds_text(record, word))
        return -1;
    const std::string_view text = trim_blanks(record);
    if (text.empty())
        return -1;
    const size_t name_end = find_text(text, NAME_END);
    const bool after_name = name_end != std::string_view::npos &&
                            starts_with_word(text_part(text, name_end + NAME_END.size()), word);
    if (!starts_with_word(text, word) && !after_name)
        return -1;
    *message = text;
    return 0;
}

size_t read_percent(std::string_view text, double* fraction, DecimalMarks marks)
{
    const std::string_view rest = skip_blanks(text);
    NumberSyntax syntax = ENCODER_FIGURE;
    syntax.marks = marks;
    double percent = 0.0;
    const size_t used = read_number(rest, syntax, &percent);
    if (used == 0 || used == rest.size() || rest[used] != '%' || percent > PERCENT_COMPLETE)
        return 0;
    *fraction = percent / PERCENT_COMPLETE;
    return text.size() - rest.size() + used + 1;
}

int read_count_fraction(std::string_view text, double* fraction)
{
    text = skip_blanks(text);
    double done = 0.0;
    const size_t done_digits = read_count(text, &done);
    if (done_digits == 0 || done_digits == text.size() || text[done_digits] != '/')
        return -1;
    double total = 0.0;
    if (read_count(text_part(text, done_digits + 1), &total) == 0 || total == 0.0 || done > total)
        return -1;
    *fraction = done / total;
    return 0;
}

int read_percent_before(std::string_view text, std::string_view marker, double* fraction)
{
    const size_t end = find_text(text, marker);
    if (end == std::string_view::npos)
        return -1;
    size_t start = end;
    while (start > 0 && end - start <= MOST_FIGURE_DIGITS && is_decimal_digit(text[start - 1]))
        --start;
    double percent = 0.0;
    const std::string_view digits = text_part(text, start, end - start);
    if (read_count(digits, &percent) != digits.size() || digits.empty())
        return -1;
    if (percent > PERCENT_COMPLETE)
        return 1;
    *fraction = percent / PERCENT_COMPLETE;
    return 0;
}
