// SPDX-License-Identifier: MIT
// The timed loops the parser benchmarks share: one parse per iteration, and
// the heap allocations made in the loop reported beside the time.
#pragma once

#include "heap_count.h"
#include "plugin_core.h"
#include "recorded_records.h"

#include <benchmark/benchmark.h>

#include <string_view>

// Times `parser` on the same record in every iteration.
inline void time_parse(benchmark::State& state, RecordParser parser, std::string_view record,
                       const PluginArguments& arguments = {})
{
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(parser(record, arguments));
    }
    report_heap_allocations(state, before);
}

// Times `parser` on the records of `recording`, one a call in turn.
inline void time_recorded_parses(benchmark::State& state, RecordParser parser, const char* recording,
                                 const PluginArguments& arguments = {})
{
    // Too large for the stack; loaded afresh on every run of the benchmark.
    static RecordedRecords recorded;
    if (load_recorded_records(recording, &recorded) != 0) {
        state.SkipWithError("cannot read the recording");
        return;
    }
    size_t next = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser(recorded.records[next], arguments));
        next = next + 1 == recorded.count ? 0 : next + 1;
    }
    report_heap_allocations(state, before);
    state.counters["records"] = static_cast<double>(recorded.count);
}
