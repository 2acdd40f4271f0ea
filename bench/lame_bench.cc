// SPDX-License-Identifier: MIT
// The lame parser on the records of a recorded run (lame 3.100's 17-line VBR panel), and on
// the longest record the core keeps, all blanks, which every message check
// trims.
#include "lame.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_lame(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, lame::parse_record, recording);
}

void parse_longest_lame_record_of_blanks(benchmark::State& state)
{
    time_parse(state, lame::parse_record, std::string(RECORD_BYTES_KEPT, ' '));
}

BENCHMARK_CAPTURE(parse_recorded_lame, lame_3_100_vbr, "lame-3.100-vbr");
BENCHMARK(parse_longest_lame_record_of_blanks);

} // namespace
