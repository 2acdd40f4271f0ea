// SPDX-License-Identifier: MIT
// The timed loops the parser benchmarks share: one parse per iteration, and
// the heap allocations made in the loop reported beside the time.
#pragma once

#include "heap_count.h"
#include "recorded_chunks.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Times `parse(text)`, called on the same text in every iteration.
// `parse` is taken by value, so state it keeps lasts the whole loop.
template <typename Parse>
void time_parse(benchmark::State& state, std::string_view text, Parse parse)
{
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(parse(text));
    }
    report_heap_allocations(state, before);
}

// Times `parse(chunk)` on the chunks that a plugin reading at most
// `chunk_bytes` every `interval_us` takes from `recording`, one chunk a call
// in turn. `parse` may keep state from one call to the next, as a plugin
// keeps its last figure.
template <typename Parse>
void time_recorded_parses(benchmark::State& state, const char* recording, size_t chunk_bytes,
                          useconds_t interval_us, Parse parse)
{
    // Too large for the stack; loaded afresh on every run of the benchmark.
    static RecordedChunks recorded;
    if (load_recorded_chunks(recording, chunk_bytes, interval_us / 1e6, &recorded) != 0) {
        state.SkipWithError("cannot read the recording");
        return;
    }
    size_t next = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse(recorded.chunks[next]));
        next = next + 1 == recorded.count ? 0 : next + 1;
    }
    report_heap_allocations(state, before);
    state.counters["chunks"] = static_cast<double>(recorded.count);
}
