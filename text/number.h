// SPDX-License-Identifier: MIT
// Numbers in text, read without the locale: the number of a progress report
// as sscanf's "%lf" reads it in the C locale, and the figures and counts an
// encoder prints, with a decimal point or, where an encoder writes one, a
// decimal comma ("4,8"). One scanner for both, one way to convert.
#pragma once

#include "text_part.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum DecimalMarks : int {
    DECIMAL_POINT,          // "4.8"
    DECIMAL_POINT_OR_COMMA, // "4.8" or "4,8"
};

// What a number may hold.
struct NumberSyntax {
    bool space_and_sign;  // white space skipped first, then '+' or '-'
    bool fraction;        // a decimal mark and digits after the whole part
    DecimalMarks marks;   // which decimal marks
    bool c_forms;         // exponents, 0x hexadecimal, "inf", "infinity", "nan": all of C's "%lf"
    size_t most_digits;   // a run of more digits is no number; 0 for any run
};

// As sscanf(text, "%lf") reads it in the C locale.
constexpr NumberSyntax C_NUMBER{true, true, DECIMAL_POINT, true, 0};
// An encoder's unsigned figure, "19.0": eighteen digits hold any count an
// encoder prints and never overflow.
constexpr NumberSyntax ENCODER_FIGURE{false, true, DECIMAL_POINT, false, 18};
// An encoder's count of frames or samples, "1149".
constexpr NumberSyntax ENCODER_COUNT{false, false, DECIMAL_POINT, false, 18};
// A whole number as strtol reads one in base 10: " +12 frames" is 12.
constexpr NumberSyntax WHOLE_ARGUMENT{true, false, DECIMAL_POINT, false, 0};

[[nodiscard]] constexpr bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

namespace number_detail {

constexpr std::string_view C_WHITE_SPACE = " \t\n\v\f\r";
// The longest text converted by the C library; a report's number is a few bytes.
constexpr size_t C_TEXT_BYTES = 4096;
// A run of digits read by hand stops growing here, and so cannot overflow.
constexpr uint64_t DIGITS_CEILING = 1000000000000000000ULL;

[[nodiscard]] constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr bool is_hex_digit(char c)
{
    return is_decimal_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f');
}

[[nodiscard]] constexpr bool is_mark(char c, DecimalMarks marks)
{
    return c == '.' || (marks == DECIMAL_POINT_OR_COMMA && c == ',');
}

// True when `text` starts with `word`, in any case.
[[nodiscard]] constexpr bool starts_with_word(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i])
            return false;
    }
    return true;
}

// The length of "inf", "infinity" or "nan" at the start of `text`, or 0;
// 0 for a word broken off, as "infin" is, which is no number at all.
[[nodiscard]] constexpr size_t special_length(std::string_view text)
{
    if (starts_with_word(text, "nan"))
        return 3;
    if (!starts_with_word(text, "inf"))
        return 0;
    if (starts_with_word(text, "infinity"))
        return 8;
    return text.size() == 3 || lower(text[3]) != 'i' ? 3 : 0;
}

// The length of the digits, mark and exponent that can make a number of
// `syntax` from `text` on, as scanf takes them character by character;
// `hex` after a 0x prefix, where the exponent is 'p'.
[[nodiscard]] constexpr size_t body_length(std::string_view text, const NumberSyntax& syntax, bool hex)
{
    const char exponent = hex ? 'p' : 'e';
    bool digit_seen = false;
    bool mark_seen = !syntax.fraction;
    bool exponent_seen = !syntax.c_forms;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = is_decimal_digit(c) || (hex && !exponent_seen && is_hex_digit(c));
        const bool exponent_sign = syntax.c_forms && exponent_seen && lower(text[i - 1]) == exponent &&
                                   (c == '+' || c == '-');
        const bool exponent_mark = digit_seen && !exponent_seen && lower(c) == exponent;
        const bool mark = !mark_seen && is_mark(c, syntax.marks);
        if (!digit && !exponent_sign && !exponent_mark && !mark)
            break;
        digit_seen = digit_seen || digit;
        exponent_seen = exponent_seen || exponent_mark;
        mark_seen = mark_seen || mark || exponent_mark; // no mark in an exponent
    }
    return i;
}

// Converts a number in C's syntax as scanf does: with strtod in the "C"
// locale, here named rather than chosen, which may use only a part of the
// text ("1e" gives 1, "0x." gives 0). glibc hands out its built-in "C"
// locale without allocating. Returns the bytes used, 0 when none.
[[nodiscard]] inline size_t convert_c(std::string_view text, double* value)
{
    std::array<char, C_TEXT_BYTES> copy; // written before it is read
    if (text.size() >= copy.size())
        return 0;
    memcpy(copy.data(), text.data(), text.size());
    copy[text.size()] = '\0';
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c_locale == static_cast<locale_t>(nullptr))
        return 0;
    char* end = nullptr;
    const double converted = strtod_l(copy.data(), &end, c_locale);
    freelocale(c_locale);
    if (end == copy.data())
        return 0;
    *value = converted;
    return static_cast<size_t>(end - copy.data());
}

// Reads the digits at the start of `text`; returns how many, or 0 when they
// are more than `most` (0: any number of them).
[[nodiscard]] constexpr size_t read_digits(std::string_view text, size_t most, uint64_t* value, size_t* scale_digits)
{
    size_t count = 0;
    uint64_t digits = 0;
    size_t kept = 0;
    for (; count < text.size() && is_decimal_digit(text[count]); ++count) {
        if (most != 0 && count == most)
            return 0;
        if (digits < DIGITS_CEILING) {
            digits = digits * 10 + static_cast<uint64_t>(text[count] - '0');
            ++kept;
        }
    }
    *value = digits;
    *scale_digits = kept;
    return count;
}

// Converts a number without C's forms, "12", "-3", "4.8" or "4,8", by hand:
// the C library's reader would not take the comma.
[[nodiscard]] constexpr size_t convert_plain(std::string_view text, const NumberSyntax& syntax, double* value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    uint64_t whole = 0;
    size_t kept = 0;
    const size_t whole_digits = read_digits(text_part(text, sign), syntax.most_digits, &whole, &kept);
    if (whole_digits == 0)
        return 0;
    // Past the ceiling the digits still count, as tens.
    double number = static_cast<double>(whole);
    for (size_t i = kept; i < whole_digits; ++i)
        number *= 10.0;
    size_t used = sign + whole_digits;
    if (used + 1 < text.size() && is_mark(text[used], syntax.marks) && is_decimal_digit(text[used + 1])) {
        uint64_t decimals = 0;
        const size_t decimal_digits = read_digits(text_part(text, used + 1), syntax.most_digits, &decimals, &kept);
        if (decimal_digits == 0)
            return 0;
        double scale = 1.0;
        for (size_t i = 0; i < kept; ++i)
            scale *= 10.0;
        number += static_cast<double>(decimals) / scale;
        used += 1 + decimal_digits;
    }
    *value = negative ? -number : number;
    return used;
}

} // namespace number_detail

// Reads a number of `syntax` at the start of `text`. Returns the bytes it
// took, white space and sign included, and sets `value`; returns 0, leaving
// `value` alone, when `text` starts with none.
[[nodiscard]] inline size_t read_number(std::string_view text, const NumberSyntax& syntax, double* value)
{
    using namespace number_detail;
    size_t start = 0;
    if (syntax.space_and_sign) {
        while (start < text.size() && C_WHITE_SPACE.find(text[start]) != std::string_view::npos)
            ++start;
    }
    const std::string_view signed_text = text_part(text, start);
    const size_t sign =
        syntax.space_and_sign && !signed_text.empty() && (signed_text[0] == '-' || signed_text[0] == '+') ? 1 : 0;
    const std::string_view unsigned_text = text_part(signed_text, sign);
    if (unsigned_text.empty())
        return 0;
    if (!syntax.c_forms) {
        // Only a digit starts one, where a sign is not taken ("-5" is none).
        if (!is_decimal_digit(unsigned_text.front()))
            return 0;
        const size_t used = convert_plain(signed_text, syntax, value);
        return used == 0 ? 0 : start + used;
    }
    size_t length = special_length(unsigned_text);
    if (length == 0) {
        const bool hex = unsigned_text.size() >= 2 && unsigned_text[0] == '0' && lower(unsigned_text[1]) == 'x';
        const size_t prefix = hex ? 2 : 0;
        const size_t body = body_length(text_part(unsigned_text, prefix), syntax, hex);
        if (body == 0)
            return 0; // "0x", ".", "inf" broken off: nothing that could start a number
        length = prefix + body;
    }
    const size_t used = convert_c(text_part(signed_text, 0, sign + length), value);
    return used == 0 ? 0 : start + used;
}

// Reads a number at the start of `text` with the results that
// sscanf(text, "%lf", value) gives in the C locale, whatever locale the
// process has chosen: white space skipped, an optional sign, then a decimal
// or 0x hexadecimal number, "inf", "infinity" or "nan" in any case. Returns 0
// with `value` set, or -1, leaving it alone, where sscanf reads no number
// and where the number's text is 4 KB or longer.
[[nodiscard]] inline int read_number(std::string_view text, double* value)
{
    return read_number(text, C_NUMBER, value) > 0 ? 0 : -1;
}
