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

// Writes `text` into `out` with every byte below 0x20 and 0x7f as \xHH,
// as far as it fits whole. Returns the length written.
[[nodiscard]] size_t make_visible(std::string_view text, std::span<char> out);

// Prints `text` on `stream` as make_visible shows it.
void print_visible(std::string_view text, FILE* stream);
