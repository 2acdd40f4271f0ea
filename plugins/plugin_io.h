// SPDX-License-Identifier: MIT
// Console I/O shared by the encoder plugins: one plain read of the encoder's
// output per attempt, the discarding of whatever else is already waiting, and
// the progress report line.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Reads once from `fd` into `buffer`, at most its size minus one byte, and
// stores in `chunk` the bytes read as text that ends at the first NUL byte.
// Returns the number of bytes read, or -1 on end of input or a failed read.
// Blocks until the encoder writes.
[[nodiscard]] int read_chunk(int fd, std::span<char> buffer, std::string_view* chunk);

// Reads and drops what is waiting on `fd` right now, never blocking, so that
// an encoder writing faster than the plugin polls never fills its terminal.
void discard_waiting_input(int fd);

// Prints the progress report "[P %f]\n" for `fraction` and flushes it, so a
// host reading through a pipe gets every report at once.
void print_progress(double fraction);
