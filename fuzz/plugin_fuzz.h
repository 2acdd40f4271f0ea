// SPDX-License-Identifier: MIT
// What every plugin fuzz target checks: the chunk as the plugin's read
// leaves it, and the report line the plugin would print for a result.
#pragma once

#include "fuzz_check.h"
#include "report_decode.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

// The bytes of one read, in a heap buffer of their exact size so that any
// access past them is caught, and the chunk the plugin makes of them: the
// text up to the first NUL byte.
struct FuzzChunk {
    std::vector<char> bytes;
    std::string_view text;
};

inline FuzzChunk chunk_of(const uint8_t* data, size_t size)
{
    FuzzChunk chunk{std::vector<char>(data, data + size), {}};
    if (size > 0)
        chunk.text = std::string_view(chunk.bytes.data(), strnlen(chunk.bytes.data(), size));
    return chunk;
}

// The line the plugin prints for `fraction` must read back as the same valid
// progress report.
inline void check_report(double fraction)
{
    check(fraction >= 0.0 && fraction <= 1.0, "progress from 0 to 1");
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), "[P %f]\n", fraction);
    double progress = -1.0;
    std::array<char, 64> message{};
    check(parse_report(line.data(), &progress, message) == PLUGIN_MSG_PROGRESS, "a valid progress report");
}
