// SPDX-License-Identifier: MIT
// parse_report on the lines a host meets: a plain progress report as it
// comes off a pseudo-terminal, a short warning, and the longest line the
// tester reads (1023 characters) with a message made wholly of escapes.
#include "heap_count.h"
#include "report_decode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

namespace {

constexpr size_t MESSAGE_BYTES = 1024; // the tester's message buffer
constexpr size_t LONGEST_LINE = 1023;  // the most the tester reads as one line

// `head`, then escaped double quotes up to `LONGEST_LINE` characters, then a
// closing quote, bracket and newline.
constexpr std::array<char, LONGEST_LINE + 1> escaped_line(std::string_view head)
{
    constexpr std::string_view tail = "\"]\n";
    std::array<char, LONGEST_LINE + 1> line{};
    size_t length = 0;
    for (const char c : head)
        line[length++] = c;
    while (length + 2 + tail.size() <= LONGEST_LINE) {
        line[length++] = '\\';
        line[length++] = '"';
    }
    for (const char c : tail)
        line[length++] = c;
    return line;
}

constexpr auto ESCAPED_WARNING = escaped_line("[W \"");
constexpr auto ESCAPED_PROGRESS = escaped_line("[P 0.999999 \"");

void parse_line(benchmark::State& state, const char* line)
{
    double progress = 0.0;
    std::array<char, MESSAGE_BYTES> message{};
    const long before = heap_allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(line);
        benchmark::DoNotOptimize(parse_report(line, &progress, message));
        benchmark::ClobberMemory();
    }
    report_heap_allocations(state, before);
}

BENCHMARK_CAPTURE(parse_line, progress_from_pty, "[P 0.420000]\r\n");
BENCHMARK_CAPTURE(parse_line, musepack_first_line, "[P 0.00]\r\n");
BENCHMARK_CAPTURE(parse_line, warning_from_pty, "[W \"disk nearly full\"]\r\n");
BENCHMARK_CAPTURE(parse_line, longest_escaped_warning, ESCAPED_WARNING.data());
BENCHMARK_CAPTURE(parse_line, longest_escaped_progress, ESCAPED_PROGRESS.data());

} // namespace
