// SPDX-License-Identifier: MIT
// TooLAME progress: TooLAME prints a frame counter "[%4u]\r" every tenth
// frame and never the number of frames to come, so the host passes that total
// on the command line and the plugin reports the counter divided by it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What the total on the command line turned out to be.
constexpr int TOTAL_VALID = 0;
constexpr int TOTAL_MISSING = 1;
constexpr int TOTAL_NOT_A_NUMBER = 2;
constexpr int TOTAL_NOT_POSITIVE = 3;

// Room for the error report about a bad total, newline and NUL included.
constexpr size_t TOTAL_ERROR_REPORT_BYTES = 512;

// One attempt reads at most TOOLAME_CHUNK_BYTES of TooLAME output, a longer
// backlog being dropped unread, and the plugin sleeps TOOLAME_POLL_INTERVAL_US
// after each.
constexpr size_t TOOLAME_CHUNK_BYTES = 1024;
constexpr useconds_t TOOLAME_POLL_INTERVAL_US = 200000;

// Reads the total frame count from `argument` (nullptr when the command line
// has none) as "%d" reads it: leading white space, an optional sign, digits,
// limited to the signed 32-bit range. Returns TOTAL_VALID and sets `total`,
// or one of the other TOTAL_ codes and leaves it alone.
[[nodiscard]] int parse_toolame_total(const char* argument, int32_t* total);

// Writes into `report` the error report line, "[E \"...\"]\n", that names the
// `problem` found in `argument` and the expected command line.
void format_total_error(int problem, const char* argument, std::span<char> report);

// Reads the frame counter from one chunk of TooLAME output, of which the read
// returned `bytes_read` bytes. The count is the number at the start of the
// word after the chunk's first "[", or after its first byte when it has no
// "[". Returns 0 and sets `count`, or -1 and leaves it alone when the read
// gave 16 bytes or fewer or the word begins with no number.
[[nodiscard]] int parse_toolame_chunk(std::string_view chunk, int bytes_read, int32_t* count);

// The progress fraction for `count` frames of `total`. Returns 0 and sets
// `fraction`, or -1 when the count lies outside 0..total.
[[nodiscard]] int toolame_fraction(int32_t count, int32_t total, double* fraction);

// Takes one chunk of TooLAME output from `fd`, blocking until there is one,
// then drops whatever else is already waiting. Returns 0 and sets `count`
// when the chunk held a frame counter, or -1 and leaves it alone.
[[nodiscard]] int read_progress(int fd, int32_t* count);
