// SPDX-License-Identifier: MIT
// Console text as a reader means it: mpcenc paints its banner and its
// "ERROR" in colour with ANSI escapes ("\x1b[33;41;1mERROR\x1b[0m: ...").
#pragma once

#include <span>
#include <string_view>

// `text` without its escape sequences: ESC '[', parameters and one final
// byte, or ESC and one other byte. Text without ESC, or with escapes only
// at its end, is returned as a part of itself; otherwise the rest is copied
// into `room`, cut to its size.
[[nodiscard]] std::string_view without_escapes(std::string_view text, std::span<char> room);
