// SPDX-License-Identifier: MIT
// The FLAC parser on the records of recorded flac runs (flac 1.4.2's
// backspace form and flac 1.2.1's repeated records), and on the longest
// record the core keeps, of digits, each of which may end a figure.
#include "flac.h"
#include "parse_timing.h"
#include "records.h"

#include <string>

namespace {

void parse_recorded_flac(benchmark::State& state, const char* recording)
{
    time_recorded_parses(state, flac::parse_record, recording);
}

void parse_longest_record_of_digits(benchmark::State& state)
{
    time_parse(state, flac::parse_record, std::string(RECORD_BYTES_KEPT, '4'));
}

BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_4_2, "flac-1.4.2-level8");
BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_2_1, "flac-1.2.1-level5");
BENCHMARK(parse_longest_record_of_digits);

} // namespace
