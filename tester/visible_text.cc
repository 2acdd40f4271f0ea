// SPDX-License-Identifier: MIT
#include "visible_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7f;
constexpr unsigned char LAST_C1 = 0x9f;
constexpr unsigned char C1_UTF8_LEAD = 0xc2; // U+0080 to U+00BF
constexpr unsigned char CONTINUATION_MASK = 0xc0;
constexpr unsigned char CONTINUATION = 0x80;
constexpr size_t LONGEST_UTF8 = 4;
constexpr size_t PRINT_CHUNK = 256; // bytes of text made visible at a time

[[nodiscard]] unsigned char byte_at(std::string_view text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

[[nodiscard]] bool is_continuation(unsigned char byte)
{
    return (byte & CONTINUATION_MASK) == CONTINUATION;
}

// The length of the UTF-8 character that `text` starts with; 0 when its
// first bytes are none: a stray byte, a cut character, an overlong form or
// one past U+10FFFF.
[[nodiscard]] size_t utf8_length(std::string_view text)
{
    const unsigned char lead = byte_at(text, 0);
    const size_t length = lead >= 0xf5 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    const unsigned char second = byte_at(text, 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;
    for (size_t at = 1; at < length; ++at) {
        if (!is_continuation(byte_at(text, at)))
            return 0;
    }
    return length;
}

// The bytes at the start of `text` that are shown together: one character,
// or one byte that is none.
struct Unit {
    size_t length;
    bool control;
};

[[nodiscard]] Unit first_unit(std::string_view text)
{
    const unsigned char lead = byte_at(text, 0);
    if (lead < CONTINUATION)
        return {1, lead < FIRST_PRINTABLE || lead == DELETE};
    const size_t length = utf8_length(text);
    if (length == 0)
        return {1, lead <= LAST_C1};
    return {length, lead == C1_UTF8_LEAD && byte_at(text, 1) <= LAST_C1};
}

void write_escape(unsigned char byte, char* out)
{
    out[0] = '\\';
    out[1] = 'x';
    out[2] = HEX_DIGITS[byte >> 4];
    out[3] = HEX_DIGITS[byte & 0xf];
}

// Where a chunk that should end at `end` may end without cutting a
// character in two.
[[nodiscard]] size_t chunk_end(std::string_view text, size_t start, size_t end)
{
    for (size_t back = 0; back + 1 < LONGEST_UTF8 && end > start + 1 && end < text.size(); ++back) {
        if (!is_continuation(byte_at(text, end)))
            break;
        --end;
    }
    return end;
}

} // namespace

size_t make_visible(std::string_view text, std::span<char> out)
{
    size_t written = 0;
    for (size_t at = 0; at < text.size();) {
        // No substr: its bounds check could throw, which would pull in the C++ runtime.
        const Unit unit = first_unit(std::string_view(text.data() + at, text.size() - at));
        const size_t needed = unit.control ? unit.length * VISIBLE_BYTES_PER_CHAR : unit.length;
        if (written + needed > out.size())
            break;
        for (size_t i = 0; i < unit.length; ++i, ++at) {
            if (unit.control) {
                write_escape(byte_at(text, at), &out[written]);
                written += VISIBLE_BYTES_PER_CHAR;
            } else {
                out[written++] = text[at];
            }
        }
    }
    return written;
}

void print_visible(std::string_view text, FILE* stream)
{
    std::array<char, PRINT_CHUNK * VISIBLE_BYTES_PER_CHAR> shown{};
    for (size_t at = 0; at < text.size();) {
        const size_t end = chunk_end(text, at, std::min(at + PRINT_CHUNK, text.size()));
        const size_t length = make_visible(std::string_view(text.data() + at, end - at), shown);
        std::fwrite(shown.data(), 1, length, stream);
        at = end;
    }
}
