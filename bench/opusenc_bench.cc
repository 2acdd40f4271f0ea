// SPDX-License-Identifier: MIT
// The opusenc parser on the records of a recorded run (opusenc 0.2's status lines), and on
// the longest record the core keeps, all blanks, which every message check
// trims.
#include "opusenc.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_opusenc(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, opusenc::parse_record, recording);
}

void parse_longest_opusenc_record_of_blanks(benchmark::State& state)
{
    time_parse(state, opusenc::parse_record, std::string(RECORD_BYTES_KEPT, ' '));
}

BENCHMARK_CAPTURE(parse_recorded_opusenc, opusenc_0_2_standard, "opusenc-0.2-standard");
BENCHMARK(parse_longest_opusenc_record_of_blanks);

} // namespace
