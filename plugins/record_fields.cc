// SPDX-License-Identifier: MIT
#include "record_fields.h"

#include "decimal.h"

#include <cstdint>

namespace {

// Eighteen digits hold any count an encoder prints and never overflow.
constexpr size_t MOST_DIGITS = 18;
constexpr double PERCENT_COMPLETE = 100.0;

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads the digits at the start of `text` into `value`; returns how many.
size_t read_digits(std::string_view text, uint64_t* value)
{
    size_t count = 0;
    uint64_t digits = 0;
    for (; count < text.size() && is_decimal_digit(text[count]); ++count) {
        if (count == MOST_DIGITS)
            return MOST_DIGITS + 1;
        digits = digits * 10 + static_cast<uint64_t>(text[count] - '0');
    }
    *value = digits;
    return count;
}

std::string_view without_leading_blanks(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return text_after(text, at);
}

} // namespace

std::string_view trim_blanks(std::string_view text)
{
    text = without_leading_blanks(text);
    size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1]))
        --end;
    text.remove_suffix(text.size() - end);
    return text;
}

RecordReading message_by_prefix(std::string_view record, std::span<const MessagePrefix> prefixes)
{
    const std::string_view message = trim_blanks(record);
    for (const MessagePrefix& known : prefixes) {
        if (message.starts_with(known.prefix))
            return {known.kind, 0.0, message};
    }
    return {};
}

size_t read_unsigned_number(std::string_view text, double* value)
{
    uint64_t whole = 0;
    const size_t whole_digits = read_digits(text, &whole);
    if (whole_digits == 0 || whole_digits > MOST_DIGITS)
        return 0;
    double number = static_cast<double>(whole);
    size_t used = whole_digits;
    if (used + 1 < text.size() && text[used] == '.' && is_decimal_digit(text[used + 1])) {
        uint64_t decimals = 0;
        const size_t decimal_digits = read_digits(text_after(text, used + 1), &decimals);
        if (decimal_digits > MOST_DIGITS)
            return 0;
        double scale = 1.0;
        for (size_t i = 0; i < decimal_digits; ++i)
            scale *= 10.0;
        number += static_cast<double>(decimals) / scale;
        used += 1 + decimal_digits;
    }
    *value = number;
    return used;
}

size_t read_percent(std::string_view text, double* fraction)
{
    const std::string_view rest = without_leading_blanks(text);
    double percent = 0.0;
    const size_t used = read_unsigned_number(rest, &percent);
    if (used == 0 || used == rest.size() || rest[used] != '%' || percent > PERCENT_COMPLETE)
        return 0;
    *fraction = percent / PERCENT_COMPLETE;
    return text.size() - rest.size() + used + 1;
}

int read_count_fraction(std::string_view text, double* fraction)
{
    text = without_leading_blanks(text);
    uint64_t done = 0;
    const size_t done_digits = read_digits(text, &done);
    if (done_digits == 0 || done_digits > MOST_DIGITS || done_digits == text.size() || text[done_digits] != '/')
        return -1;
    uint64_t total = 0;
    const size_t total_digits = read_digits(text_after(text, done_digits + 1), &total);
    if (total_digits == 0 || total_digits > MOST_DIGITS || total == 0 || done > total)
        return -1;
    *fraction = static_cast<double>(done) / static_cast<double>(total);
    return 0;
}

int read_percent_before(std::string_view text, std::string_view marker, double* fraction)
{
    const size_t end = text.find(marker);
    if (end == std::string_view::npos)
        return -1;
    size_t start = end;
    while (start > 0 && end - start <= MOST_DIGITS && is_decimal_digit(text[start - 1]))
        --start;
    uint64_t percent = 0;
    const size_t digits = read_digits(std::string_view(text.data() + start, end - start), &percent);
    if (digits == 0 || digits > MOST_DIGITS || static_cast<double>(percent) > PERCENT_COMPLETE)
        return -1;
    *fraction = static_cast<double>(percent) / PERCENT_COMPLETE;
    return 0;
}
