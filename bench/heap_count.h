// SPDX-License-Identifier: MIT
// Counts this program's heap allocations, so that a benchmark can show that
// the path it times allocates nothing.
#pragma once

#include <benchmark/benchmark.h>

// The number of allocations (malloc, calloc, realloc, the aligned forms, and
// so every operator new, which calls malloc) made so far by any thread.
[[nodiscard]] long heap_allocations();

// Reports as the counter "heap_allocs" how many allocations were made since
// `before`, over all the iterations of the benchmark: anything but 0 is a fault.
void report_heap_allocations(benchmark::State& state, long before);
