// SPDX-License-Identifier: MIT
// Musepack progress: mpcenc rewrites one status line in place while it
// encodes, "\r 45.1   93.5 kbps 91.74x     9:00.8   20:00.0 ...": a carriage
// return, the percentage done in five columns with one decimal, the average
// bitrate and " kbps", then the speed and the times.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// The percentage mpcenc shows for a finished run; a report is the percentage over it.
constexpr float PERCENT_COMPLETE = 100.0f;

// One attempt reads at most MUSEPACK_CHUNK_BYTES of mpcenc output (a status
// line is 79 bytes, the banner before the first one about 450), and the
// plugin sleeps MUSEPACK_POLL_INTERVAL_US after each.
constexpr size_t MUSEPACK_CHUNK_BYTES = 2048;
constexpr useconds_t MUSEPACK_POLL_INTERVAL_US = 1000000;

// Reads the percentage from one chunk of mpcenc output, the chunk taken as
// text up to its first NUL byte. The chunk must hold its first "kbps" 9 to 19
// bytes from its start, as a status line does; then the number at its start
// is read as sscanf reads "%f" (leading white space, the carriage return
// among it, passed over) and stored in `percentage`, in range or not. A chunk
// without a number there leaves the last one in place. Returns 0 when
// `percentage` now lies in (0, PERCENT_COMPLETE], -1 otherwise, not-a-number
// included, and leaves `percentage` alone when the "kbps" test fails.
[[nodiscard]] int parse_musepack_chunk(std::string_view chunk, float* percentage);

// Takes one chunk of mpcenc output from `fd`, blocking until there is one,
// then drops whatever else is already waiting, and parses the chunk as
// parse_musepack_chunk does. Returns -1 at the end of input or on a failed read.
[[nodiscard]] int read_progress(int fd, float* percentage);
