// SPDX-License-Identifier: MIT
// The TooLAME parser on the records of a recorded TooLAME run, and on the
// longest record the core keeps, of blanks, as TooLAME pads its banner.
#include "parse_timing.h"
#include "records.h"
#include "toolame.h"

#include <string>

namespace {

constexpr PluginArguments RECORDED_TOTAL{9188};

void parse_recorded_toolame(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, toolame::parse_record, recording, RECORDED_TOTAL);
}

void parse_longest_record_of_blanks(benchmark::State& state)
{
    time_parse(state, toolame::parse_record, std::string(RECORD_BYTES_KEPT, ' '), RECORDED_TOTAL);
}

BENCHMARK_CAPTURE(parse_recorded_toolame, toolame_0_2l, "toolame-0.2l");
BENCHMARK(parse_longest_record_of_blanks);

} // namespace
