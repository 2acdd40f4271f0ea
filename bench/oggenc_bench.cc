// SPDX-License-Identifier: MIT
// The oggenc parser on the records of a recorded run (oggenc 1.4.2's percentages), and on
// the longest record the core keeps, all blanks, which every message check
// trims.
#include "oggenc.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_oggenc(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, oggenc::parse_record, recording);
}

void parse_longest_oggenc_record_of_blanks(benchmark::State& state)
{
    time_parse(state, oggenc::parse_record, std::string(RECORD_BYTES_KEPT, ' '));
}

BENCHMARK_CAPTURE(parse_recorded_oggenc, oggenc_1_4_2_standard, "oggenc-1.4.2-standard");
BENCHMARK(parse_longest_oggenc_record_of_blanks);

} // namespace
