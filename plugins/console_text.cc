// SPDX-License-Identifier: MIT
#include "console_text.h"

#include <algorithm>
#include <cstddef>

std::string_view without_escapes_from(std::string_view text, const char* escape, std::span<char> room)
{
    const size_t first = static_cast<size_t>(escape - text.data());
    // Escapes that end the text leave what comes before them, which needs
    // no copy: lame ends each line of its panel with one, "\x1b[K".
    size_t after = first;
    while (after < text.size() && text[after] == ESCAPE)
        after += escape_length(text_part(text, after));
    size_t written = std::min(first, room.size());
    if (after >= text.size())
        return text_part(text, 0, written);
    std::copy_n(text.data(), written, room.data());
    for (size_t at = after; at < text.size() && written < room.size();) {
        if (text[at] == ESCAPE) {
            at += escape_length(text_part(text, at));
            continue;
        }
        room[written++] = text[at++];
    }
    return {room.data(), written};
}
