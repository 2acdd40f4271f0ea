// SPDX-License-Identifier: MIT
// The Musepack parser on the records of a recorded mpcenc run, on one status
// line, and on the longest record the core keeps, without " kbps".
#include "musepack.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_musepack(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, musepack::parse_record, recording);
}

void parse_status_line(benchmark::State& state)
{
    time_parse(state, musepack::parse_record,
               " 45.5  504.6 kbps 51.22x     9:00.8   20:00.0     0:10.5    0:23.4     0:12.9");
}

void parse_longest_record_without_unit(benchmark::State& state)
{
    time_parse(state, musepack::parse_record, std::string(RECORD_BYTES_KEPT, 'k'));
}

BENCHMARK_CAPTURE(parse_recorded_musepack, mpcenc_1_30_1, "mpcenc-1.30.1-standard");
BENCHMARK_CAPTURE(parse_recorded_musepack, mppenc_1_95z67, "mppenc-1.95z67-standard");
BENCHMARK(parse_status_line);
BENCHMARK(parse_longest_record_without_unit);

} // namespace
