// parse_toolame_chunk on the chunks the TooLAME plugin reads from the
// recorded TooLAME run, and on a full chunk with no "[" and nothing but
// white space after its first byte, which must be read to its end.
#include "heap_count.h"
#include "recorded_chunks.h"
#include "toolame.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// As the plugin reads: at most TOOLAME_CHUNK_BYTES, every TOOLAME_POLL_INTERVAL_US.
constexpr double TOOLAME_INTERVAL_S = TOOLAME_POLL_INTERVAL_US / 1e6;

void parse_recorded_toolame(benchmark::State& state, const char* recording)
{
    static RecordedChunks recorded;
    if (load_recorded_chunks(recording, TOOLAME_CHUNK_BYTES, TOOLAME_INTERVAL_S, &recorded) != 0) {
        state.SkipWithError("cannot read the recording");
        return;
    }
    int32_t count = 0;
    size_t next = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        const std::string_view chunk = recorded.chunks[next];
        benchmark::DoNotOptimize(parse_toolame_chunk(chunk, static_cast<int>(chunk.size()), &count));
        next = next + 1 == recorded.count ? 0 : next + 1;
    }
    report_heap_allocations(state, before);
    state.counters["chunks"] = static_cast<double>(recorded.count);
}

void parse_full_chunk_of_blanks(benchmark::State& state)
{
    std::array<char, TOOLAME_CHUNK_BYTES + 1> chunk{};
    chunk.fill(' ');
    chunk.front() = '>';
    chunk.back() = '\0';
    const std::string_view text(chunk.data(), TOOLAME_CHUNK_BYTES);
    int32_t count = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(parse_toolame_chunk(text, static_cast<int>(text.size()), &count));
    }
    report_heap_allocations(state, before);
}

BENCHMARK_CAPTURE(parse_recorded_toolame, toolame_0_2l, "toolame-0.2l");
BENCHMARK(parse_full_chunk_of_blanks);

} // namespace
