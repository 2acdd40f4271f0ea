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

// What follows the first ": " of `text`, where an encoder names its input
// before a message; empty when there is none.
std::string_view after_name(std::string_view text)
{
    const size_t end = find_text(text, NAME_END);
    return end == std::string_view::npos ? std::string_view() : text_part(text, end + NAME_END.size());
}

// Reads a whole count at the start of `text`; returns the bytes it took, 0 for none.
size_t read_count(std::string_view text, double* count)
{
    return read_number(text, ENCODER_COUNT, count);
}

} // namespace

RecordReading message_from_start(std::string_view start, std::span<const MessagePrefix> prefixes)
{
    const std::string_view message = trim_blanks(start);
    for (const MessagePrefix& known : prefixes) {
        // The first byte tells most prefixes apart, without a call to compare the rest.
        if (message.front() == known.prefix.front() && message.starts_with(known.prefix))
            return {known.kind, 0.0, message};
    }
    return {};
}

RecordReading message_by_word(std::string_view record, std::span<const MessagePrefix> words, const ByteSet& first_bytes)
{
    const std::string_view text = trim_blanks(record);
    const std::string_view named = after_name(text);
    // Most records start with none of the words, after a name or not: told in one step.
    const bool at_start = !text.empty() && first_bytes.holds(text.front());
    const bool at_named = !named.empty() && first_bytes.holds(named.front());
    if (!at_start && !at_named)
        return {};
    for (const MessagePrefix& known : words) {
        if ((at_start && starts_with_word(text, known.prefix)) || (at_named && starts_with_word(named, known.prefix)))
            return {known.kind, 0.0, text};
    }
    return {};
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
