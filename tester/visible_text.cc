// SPDX-License-Identifier: MIT
#include "visible_text.h"

#include "terminal_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
constexpr size_t LONGEST_UTF8 = 4;
constexpr size_t PRINT_CHUNK = 256; // bytes of text made visible at a time

[[nodiscard]] unsigned char byte_at(std::string_view text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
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
        if (!is_utf8_continuation(byte_at(text, end)))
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
        const TerminalUnit unit = first_terminal_unit(std::string_view(text.data() + at, text.size() - at));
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
