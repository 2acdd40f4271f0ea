// SPDX-License-Identifier: MIT
// The twolame parser on the records of a recorded run (twolame 0.4.0's frame lines), and on
// the longest record the core keeps, all blanks, which every message check
// trims.
#include "twolame.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_twolame(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, twolame::parse_record, recording);
}

void parse_longest_twolame_record_of_blanks(benchmark::State& state)
{
    time_parse(state, twolame::parse_record, std::string(RECORD_BYTES_KEPT, ' '));
}

BENCHMARK_CAPTURE(parse_recorded_twolame, twolame_0_4_0_standard, "twolame-0.4.0-standard");
BENCHMARK(parse_longest_twolame_record_of_blanks);

} // namespace
