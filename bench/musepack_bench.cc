// SPDX-License-Identifier: MIT
// parse_musepack_chunk on the chunks the Musepack plugin reads from the
// recorded mpcenc run, on one status line, and on a full chunk with no
// "kbps" in it.
#include "musepack.h"
#include "parse_timing.h"

#include <string>

namespace {

// The plugin's percentage lives from one attempt to the next.
auto parse_musepack()
{
    return [percentage = 0.0f](std::string_view chunk) mutable {
        return parse_musepack_chunk(chunk, &percentage);
    };
}

void parse_recorded_musepack(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, recording, MUSEPACK_CHUNK_BYTES, MUSEPACK_POLL_INTERVAL_US, parse_musepack());
}

// A status line as mpcenc writes it.
void parse_status_line(benchmark::State& state)
{
    time_parse(state, "\r 45.5  504.6 kbps 51.22x     9:00.8   20:00.0     0:10.5    0:23.4     0:12.9",
               parse_musepack());
}

void parse_full_chunk_without_unit(benchmark::State& state)
{
    time_parse(state, std::string(MUSEPACK_CHUNK_BYTES, 'k'), parse_musepack());
}

BENCHMARK_CAPTURE(parse_recorded_musepack, mpcenc_1_30_1, "mpcenc-1.30.1-standard");
BENCHMARK(parse_status_line);
BENCHMARK(parse_full_chunk_without_unit);

} // namespace
