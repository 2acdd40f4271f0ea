// SPDX-License-Identifier: MIT
// Plugin output shown on the user's terminal: a control character would
// move the cursor, clear the screen or retitle the window, so each is shown
// as \xHH instead.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

// Room that make_visible needs for each byte of its text.
constexpr size_t VISIBLE_BYTES_PER_CHAR = 4;

// Writes `text` into `out` with every control character as \xHH, byte by
// byte, as far as it fits whole: the bytes below 0x20, 0x7f, the C1
// controls 0x80 to 0x9f where they stand alone (an 8-bit terminal acts on
// them) and their UTF-8 forms, C2 80 to C2 9f. Other UTF-8 characters and
// other bytes stay as they are. Returns the length written.
[[nodiscard]] size_t make_visible(std::string_view text, std::span<char> out);

// Prints `text` on `stream` as make_visible shows it.
void print_visible(std::string_view text, FILE* stream);
