// SPDX-License-Identifier: MIT
// The encoder's last output, kept for the host when the encoder fails.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Enough for the last screenful of an encoder's messages.
constexpr size_t OUTPUT_TAIL_BYTES = 4096;

struct OutputTail {
    std::array<char, OUTPUT_TAIL_BYTES> bytes{};
    size_t size = 0;
    bool cut = false; // older output was dropped from the front
};

// Appends `chunk`, dropping the oldest bytes beyond OUTPUT_TAIL_BYTES.
void keep_output(OutputTail* tail, std::string_view chunk);

// Writes the lines of `output` as a terminal would show them: each line is
// what follows its last carriage return, without control characters or
// escape sequences, blank lines left out, each ending in '\n'. A first line
// that `cut` says lost its start is left out too. The text is terminated and
// cut from the front, at a line, to fit `size`. Returns its length.
size_t terminal_lines(std::string_view output, bool cut, char* text, size_t size);
