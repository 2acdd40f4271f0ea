// SPDX-License-Identifier: MIT
// FLAC progress: flac prints "track01.wav: 42% complete, ratio=0.482" while
// it encodes. Up to 1.2 it repeats the whole record after a carriage return;
// since 1.3 it names the input once and then overwrites the figure in place,
// backspaces followed by "47% complete, ratio=0.481".
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The figure flac prints for a finished run; a report is the figure over it.
constexpr uint32_t PERCENT_COMPLETE = 100;

// One attempt reads at most FLAC_CHUNK_BYTES of flac output, two or three
// progress records, and the plugin sleeps FLAC_POLL_INTERVAL_US after each.
constexpr size_t FLAC_CHUNK_BYTES = 160;
constexpr useconds_t FLAC_POLL_INTERVAL_US = 500000;

// Reads the percentage from one chunk of flac output: the figure between the
// chunk's first "wav: " and the next "%", or, when the chunk holds no "wav: ",
// the figure from the first digit that follows a backspace to the next "%".
// The figure is read as strtol reads it in base 10 (leading white space and a
// sign allowed, 0 when no digit follows). Returns 0 and sets `percentage`, or
// -1 and leaves it alone when there is no figure or it lies outside
// 0..PERCENT_COMPLETE.
[[nodiscard]] int parse_flac_chunk(std::string_view chunk, uint32_t* percentage);

// Takes one chunk of flac output from `fd`, blocking until there is one, then
// drops whatever else is already waiting. Returns 0 and sets `percentage` when
// the chunk held a valid figure, or -1 and leaves it alone.
[[nodiscard]] int read_progress(int fd, uint32_t* percentage);
