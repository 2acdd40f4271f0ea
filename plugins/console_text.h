// SPDX-License-Identifier: MIT
// Console text as a reader means it: mpcenc paints its banner and its
// "ERROR" in colour with ANSI escapes ("\x1b[33;41;1mERROR\x1b[0m: ...").
#pragma once

#include "escapes.h"
#include "text_part.h"

#include <span>
#include <string_view>

// without_escapes() of `text` whose first ESC is at `escape`.
[[nodiscard]] std::string_view without_escapes_from(std::string_view text, const char* escape, std::span<char> room);

// `text` without its escape sequences: ESC '[', parameters and one final
// byte, or ESC and one other byte. Text without ESC, or with escapes only
// at its end, is returned as a part of itself; otherwise the rest is copied
// into `room`, cut to its size. Inline, as most records hold no escape and
// are told so without a call.
[[nodiscard]] inline std::string_view without_escapes(std::string_view text, std::span<char> room)
{
    const char* escape = find_byte(text.data(), text.size(), ESCAPE);
    return escape == nullptr ? text : without_escapes_from(text, escape, room);
}
