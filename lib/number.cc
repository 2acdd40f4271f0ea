// SPDX-License-Identifier: MIT
#include "number.h"

#include <algorithm>
#include <charconv>
#include <limits>

// The reading goes in two steps, as the C library's own does: first the
// longest text that can still begin a number is taken, character by
// character; then that text is converted, which may use only a part of it
// ("1e" gives 1). std::from_chars converts, since it alone of the standard
// converters ignores the locale.

namespace {

constexpr std::string_view C_WHITE_SPACE = " \t\n\v\f\r";
constexpr long EXPONENT_CAP = 100000; // far past any double's exponent

[[nodiscard]] char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

[[nodiscard]] bool is_hex_digit(char c)
{
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f');
}

// True when `text` starts with `word`, in any case.
[[nodiscard]] bool starts_with_word(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i])
            return false;
    }
    return true;
}

// True for "inf", "infinity" or "nan" at the start of `text`; false for a
// word broken off, as "infin" is, which is no number at all.
[[nodiscard]] bool starts_with_special(std::string_view text)
{
    if (starts_with_word(text, "nan"))
        return true;
    if (!starts_with_word(text, "inf"))
        return false;
    return text.size() == 3 || lower(text[3]) != 'i' || starts_with_word(text, "infinity");
}

// The length of the digits, point and exponent that can make a number,
// from `text` on; `hex` after a 0x prefix, where the exponent is 'p'.
[[nodiscard]] size_t body_length(std::string_view text, bool hex)
{
    const char exponent = hex ? 'p' : 'e';
    bool digit_seen = false;
    bool point_seen = false;
    bool exponent_seen = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = is_digit(c) || (hex && !exponent_seen && is_hex_digit(c));
        const bool exponent_sign = exponent_seen && lower(text[i - 1]) == exponent && (c == '+' || c == '-');
        const bool exponent_mark = digit_seen && !exponent_seen && lower(c) == exponent;
        const bool point = c == '.' && !point_seen;
        if (!digit && !exponent_sign && !exponent_mark && !point)
            break;
        digit_seen = digit_seen || digit;
        exponent_seen = exponent_seen || exponent_mark;
        point_seen = point_seen || point || exponent_mark; // no point in an exponent
    }
    return i;
}

// The decimal (or, in hex, binary) order of `digits`, a number that does not
// fit a double: positive when it is too large, not when it is too small.
[[nodiscard]] long order_of(std::string_view digits, bool hex)
{
    const long per_digit = hex ? 4 : 1;
    const size_t mark = digits.find_first_of(hex ? "pP" : "eE");
    const std::string_view mantissa = digits.substr(0, mark);
    const size_t first = mantissa.find_first_not_of("0.");
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    long order = 0;
    if (first != std::string_view::npos)
        order = first < point ? static_cast<long>(point - first) * per_digit
                              : -static_cast<long>(first - point - 1) * per_digit;
    if (mark == std::string_view::npos)
        return order;
    std::string_view exponent_text = digits.substr(mark + 1);
    const bool negative = !exponent_text.empty() && exponent_text[0] == '-';
    if (!exponent_text.empty() && (exponent_text[0] == '-' || exponent_text[0] == '+'))
        exponent_text.remove_prefix(1);
    long exponent = 0;
    for (size_t i = 0; i < exponent_text.size() && is_digit(exponent_text[i]) && exponent < EXPONENT_CAP; ++i)
        exponent = exponent * 10 + (exponent_text[i] - '0');
    return negative ? order - exponent : order + exponent;
}

// Converts the unsigned `digits`, of which a prefix may be a number.
[[nodiscard]] int convert(std::string_view digits, bool hex, double* value)
{
    const auto format = hex ? std::chars_format::hex : std::chars_format::general;
    const std::errc error = std::from_chars(digits.data(), digits.data() + digits.size(), *value, format).ec;
    if (error == std::errc::result_out_of_range) {
        *value = order_of(digits, hex) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return 0;
    }
    if (error == std::errc())
        return 0;
    if (!hex)
        return -1;
    *value = 0.0; // "0x" with no digit behind it: the 0 alone is the number
    return 0;
}

} // namespace

int read_number(std::string_view text, double* value)
{
    const size_t start = text.find_first_not_of(C_WHITE_SPACE);
    if (start == std::string_view::npos)
        return -1;
    text.remove_prefix(start);
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return -1;

    double magnitude_value = 0.0;
    if (lower(text[0]) == 'n' || lower(text[0]) == 'i') {
        if (!starts_with_special(text))
            return -1;
        magnitude_value = text[0] == 'n' || text[0] == 'N' ? std::numeric_limits<double>::quiet_NaN()
                                                           : std::numeric_limits<double>::infinity();
    } else {
        const bool hex = text.size() >= 2 && text[0] == '0' && lower(text[1]) == 'x';
        const std::string_view after_prefix = text.substr(hex ? 2 : 0);
        const size_t length = body_length(after_prefix, hex);
        if (length == 0)
            return -1;
        if (convert(after_prefix.substr(0, length), hex, &magnitude_value) != 0)
            return -1;
    }
    *value = negative ? -magnitude_value : magnitude_value;
    return 0;
}
