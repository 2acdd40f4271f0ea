// SPDX-License-Identifier: MIT
// SoX progress: with -S, sox rewrites one status line in place several times
// a second, "\rIn:17.2% 00:00:20.62 [00:01:39.38] Out:909k [ ...] Clip:0",
// ending with "In:100%". The figure after "In:" is the share of the input read.
#pragma once

#include <string_view>

// Reads the progress from one chunk of sox output: the newest figure in it
// that stands complete between "In:" and "%", divided by 100. Returns 0 and
// sets `fraction`, or -1 and leaves it alone when the chunk holds no complete
// figure from 0 to 100.
[[nodiscard]] int parse_sox_chunk(std::string_view chunk, double* fraction);

// Takes one chunk of sox output from `fd`, blocking until there is one, then
// drops whatever else is already waiting. Returns 0 and sets `fraction` when
// the chunk held a valid figure, or -1 and leaves it alone.
[[nodiscard]] int read_progress(int fd, double* fraction);
