// SPDX-License-Identifier: MIT
#include "visible_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7f;
constexpr size_t PRINT_CHUNK = 256; // bytes of text made visible at a time

[[nodiscard]] bool is_control(unsigned char byte)
{
    return byte < FIRST_PRINTABLE || byte == DELETE;
}

} // namespace

size_t make_visible(std::string_view text, std::span<char> out)
{
    size_t written = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const size_t needed = is_control(byte) ? VISIBLE_BYTES_PER_CHAR : 1;
        if (written + needed > out.size())
            break;
        if (is_control(byte)) {
            out[written++] = '\\';
            out[written++] = 'x';
            out[written++] = HEX_DIGITS[byte >> 4];
            out[written++] = HEX_DIGITS[byte & 0xf];
        } else {
            out[written++] = c;
        }
    }
    return written;
}

void print_visible(std::string_view text, FILE* stream)
{
    std::array<char, PRINT_CHUNK * VISIBLE_BYTES_PER_CHAR> shown{};
    for (size_t at = 0; at < text.size(); at += PRINT_CHUNK) {
        // No substr: its bounds check could throw, which would pull in the C++ runtime.
        const std::string_view chunk(text.data() + at, std::min(PRINT_CHUNK, text.size() - at));
        const size_t length = make_visible(chunk, shown);
        std::fwrite(shown.data(), 1, length, stream);
    }
}
