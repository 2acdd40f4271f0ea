// parse_flac_chunk on the chunks the FLAC plugin reads from the two recorded
// flac runs (flac 1.4.2's backspace form and flac 1.2.1's repeated records),
// and on a full chunk of backspaces, every one of which must be looked at.
#include "flac.h"
#include "heap_count.h"
#include "recorded_chunks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// As the plugin reads: at most FLAC_CHUNK_BYTES, every FLAC_POLL_INTERVAL_US.
constexpr double FLAC_INTERVAL_S = FLAC_POLL_INTERVAL_US / 1e6;

void parse_recorded_flac(benchmark::State& state, const char* recording)
{
    static RecordedChunks recorded;
    if (load_recorded_chunks(recording, FLAC_CHUNK_BYTES, FLAC_INTERVAL_S, &recorded) != 0) {
        state.SkipWithError("cannot read the recording");
        return;
    }
    uint32_t percentage = 0;
    size_t next = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_flac_chunk(recorded.chunks[next], &percentage));
        next = next + 1 == recorded.count ? 0 : next + 1;
    }
    report_heap_allocations(state, before);
    state.counters["chunks"] = static_cast<double>(recorded.count);
}

void parse_full_chunk_of_backspaces(benchmark::State& state)
{
    std::array<char, FLAC_CHUNK_BYTES + 1> chunk{};
    chunk.fill('\b');
    chunk.back() = '\0';
    const std::string_view text(chunk.data(), FLAC_CHUNK_BYTES);
    uint32_t percentage = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(parse_flac_chunk(text, &percentage));
    }
    report_heap_allocations(state, before);
}

BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_4_2, "flac-1.4.2-level8");
BENCHMARK_CAPTURE(parse_recorded_flac, flac_1_2_1, "flac-1.2.1-level5");
BENCHMARK(parse_full_chunk_of_backspaces);

} // namespace
