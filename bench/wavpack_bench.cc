// SPDX-License-Identifier: MIT
// The wavpack parser on the records of a recorded run (wavpack 5.6.0's figures between backspaces), and on
// the longest record the core keeps, all blanks, which every message check
// trims.
#include "wavpack.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_wavpack(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, wavpack::parse_record, recording);
}

void parse_longest_wavpack_record_of_blanks(benchmark::State& state)
{
    time_parse(state, wavpack::parse_record, std::string(RECORD_BYTES_KEPT, ' '));
}

BENCHMARK_CAPTURE(parse_recorded_wavpack, wavpack_5_6_0_standard, "wavpack-5.6.0-standard");
BENCHMARK(parse_longest_wavpack_record_of_blanks);

} // namespace
