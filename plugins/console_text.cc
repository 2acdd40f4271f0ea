// SPDX-License-Identifier: MIT
#include "console_text.h"

#include <cstddef>

namespace {

constexpr char ESCAPE = '\x1b';
constexpr char SEQUENCE_INTRODUCER = '[';

// A control sequence ends with its first byte from '@' to '~'.
constexpr bool ends_sequence(char c)
{
    return c >= '@' && c <= '~';
}

// Where the escape that starts at `at` ends, one past its last byte.
size_t escape_end(std::string_view text, size_t at)
{
    ++at;
    if (at < text.size() && text[at] == SEQUENCE_INTRODUCER) {
        for (++at; at < text.size() && !ends_sequence(text[at]); ++at) {
        }
    }
    return at < text.size() ? at + 1 : text.size();
}

} // namespace

std::string_view without_escapes(std::string_view text, std::span<char> room)
{
    if (text.find(ESCAPE) == std::string_view::npos)
        return text;
    size_t written = 0;
    for (size_t at = 0; at < text.size() && written < room.size();) {
        if (text[at] == ESCAPE) {
            at = escape_end(text, at);
            continue;
        }
        room[written++] = text[at++];
    }
    return {room.data(), written};
}
