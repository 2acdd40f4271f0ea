// SPDX-License-Identifier: MIT
#include "number.h"
#include "text_part.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <cstring>

// The reading goes in two steps, as the C library's scanf does: first the
// longest text that can still begin a number is taken, character by
// character; then that text is converted, which may use only a part of it
// ("1e" gives 1, "0x." gives 0).

namespace {

constexpr std::string_view C_WHITE_SPACE = " \t\n\v\f\r";
// The longest number text read; a report line's number is a few bytes.
constexpr size_t NUMBER_TEXT_BYTES = 4096;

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

// Converts `text`, a sign and the number's text as scanned, as the C
// library's scanf does: with strtod in the "C" locale, here named rather
// than chosen, which may use only a part of the text. glibc hands out its
// built-in "C" locale without allocating.
[[nodiscard]] int convert(std::string_view text, double* value)
{
    std::array<char, NUMBER_TEXT_BYTES> copy{};
    if (text.size() >= copy.size())
        return -1;
    std::memcpy(copy.data(), text.data(), text.size());
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c_locale == static_cast<locale_t>(nullptr))
        return -1;
    char* end = nullptr;
    const double converted = strtod_l(copy.data(), &end, c_locale);
    freelocale(c_locale);
    if (end == copy.data())
        return -1;
    *value = converted;
    return 0;
}

} // namespace

int read_number(std::string_view text, double* value)
{
    const size_t start = text.find_first_not_of(C_WHITE_SPACE);
    if (start == std::string_view::npos)
        return -1;
    text.remove_prefix(start);
    const size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::string_view unsigned_text = text_part(text, sign);
    if (unsigned_text.empty())
        return -1;
    size_t length = 0;
    if (lower(unsigned_text[0]) == 'n' || lower(unsigned_text[0]) == 'i') {
        if (!starts_with_special(unsigned_text))
            return -1;
        length = starts_with_word(unsigned_text, "infinity") ? 8 : 3;
    } else {
        const bool hex = unsigned_text.size() >= 2 && unsigned_text[0] == '0' && lower(unsigned_text[1]) == 'x';
        const size_t prefix = hex ? 2 : 0;
        const size_t body = body_length(text_part(unsigned_text, prefix), hex);
        if (body == 0)
            return -1; // "0x", ".", ...: nothing that could start a number
        length = prefix + body;
    }
    return convert(text_part(text, 0, sign + length), value);
}
