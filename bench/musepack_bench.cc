// parse_musepack_chunk on the chunks the Musepack plugin reads from the
// recorded mpcenc run, and on a full chunk with no "kbps" in it, which must
// be searched to its end.
#include "heap_count.h"
#include "musepack.h"
#include "recorded_chunks.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// As the plugin reads: at most MUSEPACK_CHUNK_BYTES, every MUSEPACK_POLL_INTERVAL_US.
constexpr double MUSEPACK_INTERVAL_S = MUSEPACK_POLL_INTERVAL_US / 1e6;

void parse_recorded_musepack(benchmark::State& state, const char* recording)
{
    static RecordedChunks recorded;
    if (load_recorded_chunks(recording, MUSEPACK_CHUNK_BYTES, MUSEPACK_INTERVAL_S, &recorded) != 0) {
        state.SkipWithError("cannot read the recording");
        return;
    }
    float percentage = 0.0f;
    size_t next = 0;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_musepack_chunk(recorded.chunks[next], &percentage));
        next = next + 1 == recorded.count ? 0 : next + 1;
    }
    report_heap_allocations(state, before);
    state.counters["chunks"] = static_cast<double>(recorded.count);
}

// A status line as mpcenc writes it, then the same again: the plugin's chunk
// when a whole second of status lines waits.
void parse_status_line(benchmark::State& state)
{
    constexpr std::string_view line = "\r 45.5  504.6 kbps 51.22x     9:00.8   20:00.0     0:10.5    0:23.4     0:12.9";
    float percentage = 0.0f;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(line);
        benchmark::DoNotOptimize(parse_musepack_chunk(line, &percentage));
    }
    report_heap_allocations(state, before);
}

void parse_full_chunk_without_unit(benchmark::State& state)
{
    std::array<char, MUSEPACK_CHUNK_BYTES + 1> chunk{};
    chunk.fill('k');
    chunk.back() = '\0';
    const std::string_view text(chunk.data(), MUSEPACK_CHUNK_BYTES);
    float percentage = 0.0f;
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(parse_musepack_chunk(text, &percentage));
    }
    report_heap_allocations(state, before);
}

BENCHMARK_CAPTURE(parse_recorded_musepack, mpcenc_1_30_1, "mpcenc-1.30.1-standard");
BENCHMARK(parse_status_line);
BENCHMARK(parse_full_chunk_without_unit);

} // namespace
