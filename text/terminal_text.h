// SPDX-License-Identifier: MIT
// What a terminal would act on in a text: a control character moves the
// cursor, clears the screen or retitles the window. Whatever shows a text
// from an encoder or a plugin on a terminal, or passes it on in a report
// line, reads it here one unit at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace terminal_detail {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7f;
constexpr unsigned char LAST_C1 = 0x9f;
constexpr unsigned char C1_UTF8_LEAD = 0xc2; // U+0080 to U+00BF
constexpr unsigned char CONTINUATION_MASK = 0xc0;
constexpr unsigned char CONTINUATION = 0x80;

[[nodiscard]] constexpr unsigned char byte_at(std::string_view text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

} // namespace terminal_detail

[[nodiscard]] constexpr bool is_utf8_continuation(unsigned char byte)
{
    return (byte & terminal_detail::CONTINUATION_MASK) == terminal_detail::CONTINUATION;
}

// The length of the UTF-8 character that `text` starts with; 0 when its
// first bytes are none: a stray byte, a cut character, an overlong form, a
// UTF-16 surrogate (U+D800 to U+DFFF) or one past U+10FFFF.
[[nodiscard]] constexpr size_t utf8_length(std::string_view text)
{
    using terminal_detail::byte_at;
    const unsigned char lead = byte_at(text, 0);
    const size_t length = lead >= 0xf5 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    const unsigned char second = byte_at(text, 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second > 0x8f))
        return 0;
    for (size_t at = 1; at < length; ++at) {
        if (!is_utf8_continuation(byte_at(text, at)))
            return 0;
    }
    return length;
}

// The bytes at the start of a text that a terminal takes together: one
// character, or one byte that is none.
struct TerminalUnit {
    size_t length;
    bool control; // a terminal acts on it
};

// The first unit of `text`, which is not empty. Controls are the bytes
// below 0x20, 0x7f, the C1 controls 0x80 to 0x9f where they stand alone (an
// 8-bit terminal acts on them) and their UTF-8 forms, C2 80 to C2 9f.
[[nodiscard]] constexpr TerminalUnit first_terminal_unit(std::string_view text)
{
    using namespace terminal_detail;
    const unsigned char lead = byte_at(text, 0);
    if (lead < CONTINUATION)
        return {1, lead < FIRST_PRINTABLE || lead == DELETE};
    const size_t length = utf8_length(text);
    if (length == 0)
        return {1, lead <= LAST_C1};
    return {length, lead == C1_UTF8_LEAD && byte_at(text, 1) <= LAST_C1};
}
