// SPDX-License-Identifier: MIT
// parse_toolame_chunk on the chunks the TooLAME plugin reads from the
// recorded TooLAME run, and on a full chunk with no "[" and nothing but
// white space after its first byte, which must be read to its end.
#include "parse_timing.h"
#include "toolame.h"

#include <cstdint>
#include <string>

namespace {

// A whole chunk is text: no NUL among the bytes read.
auto parse_toolame()
{
    return [count = int32_t{0}](std::string_view chunk) mutable {
        return parse_toolame_chunk(chunk, static_cast<int>(chunk.size()), &count);
    };
}

void parse_recorded_toolame(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, recording, TOOLAME_CHUNK_BYTES, TOOLAME_POLL_INTERVAL_US, parse_toolame());
}

void parse_full_chunk_of_blanks(benchmark::State& state)
{
    time_parse(state, ">" + std::string(TOOLAME_CHUNK_BYTES - 1, ' '), parse_toolame());
}

BENCHMARK_CAPTURE(parse_recorded_toolame, toolame_0_2l, "toolame-0.2l");
BENCHMARK(parse_full_chunk_of_blanks);

} // namespace
