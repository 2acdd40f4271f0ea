// SPDX-License-Identifier: MIT
// The plugin's output, cut into report lines.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// A report line is far shorter; a longer one is cut here and its rest dropped.
constexpr size_t REPORT_LINE_BYTES = 4096;

struct LineReader {
    std::array<char, REPORT_LINE_BYTES> bytes{};
    size_t size = 0;
    bool dropping = false; // inside the rest of a line that was cut
};

// Where the next read may store its bytes, and how many.
[[nodiscard]] std::span<char> free_space(LineReader* reader);

// Counts `count` bytes just stored in the free space.
void add_bytes(LineReader* reader, size_t count);

// Takes the next whole line, its '\n' included, into `line`; a line that
// fills the whole buffer is taken cut, and so, `at_end`, is the last
// unfinished one. Returns its length, or 0 when no line is ready.
[[nodiscard]] size_t take_line(LineReader* reader, bool at_end, std::span<char, REPORT_LINE_BYTES> line);
