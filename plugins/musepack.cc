// SPDX-License-Identifier: MIT
#include "musepack.h"

#include "plugin_io.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

namespace {

// The status line's "kbps" stands 14 bytes in: the carriage return, five
// columns of percentage, seven of bitrate and a blank. The window lets the
// columns widen a little while still rejecting the banner, and a chunk that
// starts at the bitrate of a status line that an earlier read cut in two.
constexpr std::string_view BITRATE_UNIT = "kbps";
constexpr size_t UNIT_FIRST_OFFSET = 9;
constexpr size_t UNIT_LAST_OFFSET = 19;

// Reads a float from the start of `text` as sscanf reads "%f", which needs
// the text NUL-terminated. Returns 0 and sets `value`, or -1 when the text
// begins no number.
[[nodiscard]] int scan_float(std::string_view text, float* value)
{
    std::array<char, MUSEPACK_CHUNK_BYTES + 1> terminated{};
    std::copy_n(text.data(), std::min(text.size(), MUSEPACK_CHUNK_BYTES), terminated.data());
    return std::sscanf(terminated.data(), "%f", value) == 1 ? 0 : -1;
}

} // namespace

int parse_musepack_chunk(std::string_view chunk, float* percentage)
{
    const std::string_view text = chunk.substr(0, chunk.find('\0'));
    // Only a "kbps" inside the window counts, so the search stops at its end;
    // through a whole 2 KB chunk without one it took 12 us.
    const size_t unit = text.substr(0, UNIT_LAST_OFFSET + BITRATE_UNIT.size()).find(BITRATE_UNIT);
    if (unit == std::string_view::npos || unit < UNIT_FIRST_OFFSET || unit > UNIT_LAST_OFFSET)
        return -1;
    // The carriage return that starts a status line is white space, which
    // sscanf passes over before the number.
    float read = 0.0f;
    if (scan_float(text, &read) == 0)
        *percentage = read;
    // Written so that not-a-number fails too: it compares false either way.
    const bool in_range = *percentage > 0.0f && *percentage <= PERCENT_COMPLETE;
    return in_range ? 0 : -1;
}

int read_progress(int fd, float* percentage)
{
    std::array<char, MUSEPACK_CHUNK_BYTES + 1> buffer{};
    std::string_view chunk;
    if (read_chunk(fd, buffer, &chunk) < 0)
        return -1;
    // mpcenc writes a status line about once a second. Dropping whatever else
    // waits keeps the next attempt on what mpcenc writes during the sleep, and
    // keeps the terminal from filling and stalling mpcenc.
    discard_waiting_input(fd);
    return parse_musepack_chunk(chunk, percentage);
}
