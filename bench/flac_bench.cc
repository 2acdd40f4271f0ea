// SPDX-License-Identifier: MIT
// parse_flac_chunk on the chunks the FLAC plugin reads from the two recorded
// flac runs (flac 1.4.2's backspace form and flac 1.2.1's repeated records),
// and on a full chunk of backspaces, every one of which must be looked at.
#include "flac.h"
#include "parse_timing.h"

#include <cstdint>
#include <string>

namespace {

// The plugin's percentage lives from one attempt to the next.
auto parse_flac()
{
    return [percentage = uint32_t{0}](std::string_view chunk) mutable {
        return parse_flac_chunk(chunk, &percentage);
    };
}

void parse_recorded_flac(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, recording, FLAC_CHUNK_BYTES, FLAC_POLL_INTERVAL_US, parse_flac());
}

void parse_full_chunk_of_backspaces(benchmark::State& state)
{
    time_parse(state, std::string(FLAC_CHUNK_BYTES, '\b'), parse_flac());
}

BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_4_2, "flac-1.4.2-level8");
BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_2_1, "flac-1.2.1-level5");
BENCHMARK(parse_full_chunk_of_backspaces);

} // namespace
