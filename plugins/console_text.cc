// SPDX-License-Identifier: MIT
#include "console_text.h"

#include "escapes.h"
#include "text_part.h"

#include <cstddef>

std::string_view without_escapes(std::string_view text, std::span<char> room)
{
    if (text.find(ESCAPE) == std::string_view::npos)
        return text;
    size_t written = 0;
    for (size_t at = 0; at < text.size() && written < room.size();) {
        if (text[at] == ESCAPE) {
            at += escape_length(text_part(text, at));
            continue;
        }
        room[written++] = text[at++];
    }
    return {room.data(), written};
}
