// SPDX-License-Identifier: MIT
#include "read_loop.h"

#include "records.h"
#include "report_lines.h"
#include "report_output.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// One read takes at most this much; a pseudo-terminal hands out 4 KB a read.
constexpr size_t READ_BYTES = 16384;

// A wake-up empties the input, but stops after this much so that a writer
// faster than any encoder (a pipe from `yes`) cannot hold the loop there.
constexpr size_t MOST_TAKEN_PER_WAKE = 1 << 20;

// After each wake-up the loop rests this long, so that an encoder writing
// a byte at a time (flac writes each backspace on its own, TooLAME each
// counter) wakes it at most twenty times a second: each wake-up costs about
// as much CPU as the reading. The output waits meanwhile: at 200 kB/s that
// is 10 KB, within what a pipe or a pseudo-terminal (about 20 KB) holds. A
// report is printed only right after the input was emptied, so the rest
// delays it a little but never makes its figure older.
constexpr useconds_t REST_US = 50000;

constexpr int64_t NS_PER_US = 1000;
constexpr int64_t NS_PER_MS = 1000000;
constexpr int64_t NS_PER_S = 1000000000;

enum InputState : int {
    INPUT_OPEN,         // more may come
    INPUT_ENDED,        // the writer is gone
    INPUT_READ_FAILED,  // errno says why
    INPUT_REPORT_FAILED // standard output is gone
};

struct LoopState {
    Reporter reporter;
    useconds_t interval_us;
    bool reporting;
    RecordCutter cutter;
    int64_t next_report_ns = 0; // the earliest time for the next progress report
};

int64_t now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NS_PER_S + now.tv_nsec;
}

// How long to wait for input: until the next report is due while a figure
// waits for it, otherwise until input comes.
int wait_ms(const LoopState& loop)
{
    if (!loop.reporter.follow.figure_waiting)
        return -1;
    const int64_t left = loop.next_report_ns - now_ns();
    return left > 0 ? static_cast<int>((left + NS_PER_MS - 1) / NS_PER_MS) : 0;
}

// Returns 0 once `fd` has input (or its end) waiting, -1 when the time ran out.
int wait_for_input(int fd, int timeout_ms)
{
    pollfd input{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? 0 : -1;
}

// Writes `line` unless it is empty.
[[nodiscard]] int print_line(std::string_view line)
{
    return line.empty() ? 0 : write_line(STDOUT_FILENO, line);
}

[[nodiscard]] int take_one_record(LoopState* loop, std::string_view record)
{
    if (!loop->reporting)
        return 0;
    // Scratch written before it is read: not cleared, as this runs for every record.
    std::array<char, RECORD_LINES_BYTES> lines;
    return print_line(report_record(&loop->reporter, record, lines));
}

[[nodiscard]] int take_chunk(LoopState* loop, std::string_view chunk)
{
    std::string_view record;
    while (take_record(&loop->cutter, &chunk, &record) == 0) {
        if (take_one_record(loop, record) != 0)
            return -1;
    }
    return 0;
}

// Reads what is waiting on `fd`, a bounded amount, and takes its records.
InputState take_waiting_input(int fd, LoopState* loop)
{
    std::array<char, READ_BYTES> buffer; // filled by read() before any use
    size_t taken = 0;
    do {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (got < 0 && errno == EIO))
            return INPUT_ENDED;
        if (got < 0)
            return errno == EAGAIN ? INPUT_OPEN : INPUT_READ_FAILED;
        if (take_chunk(loop, std::string_view(buffer.data(), static_cast<size_t>(got))) != 0)
            return INPUT_REPORT_FAILED;
        taken += static_cast<size_t>(got);
    } while (taken < MOST_TAKEN_PER_WAKE && wait_for_input(fd, 0) == 0);
    // Once the input is empty, the record still growing is the newest text.
    if (loop->reporting)
        follow_growing(&loop->reporter, growing_record(loop->cutter));
    return INPUT_OPEN;
}

// Prints the newest figure once the interval since the last report is over.
[[nodiscard]] int report_when_due(LoopState* loop)
{
    const int64_t now = now_ns();
    if (now < loop->next_report_ns)
        return 0;
    std::array<char, WRITTEN_LINE_BYTES> line{};
    const std::string_view report = report_due_figure(&loop->reporter, line);
    if (!report.empty())
        loop->next_report_ns = now + static_cast<int64_t>(loop->interval_us) * NS_PER_US;
    return print_line(report);
}

// At the end of input: the last record is complete, its figure is due, and
// so is the 1.0 of a command whose last file has closed.
[[nodiscard]] int finish(LoopState* loop)
{
    std::string_view record;
    if (take_last_record(&loop->cutter, &record) == 0 && take_one_record(loop, record) != 0)
        return -1;
    std::array<char, WRITTEN_LINE_BYTES> line{};
    if (print_line(report_due_figure(&loop->reporter, line)) != 0)
        return -1;
    return print_line(report_input_end(&loop->reporter, line));
}

[[nodiscard]] int report_read_failure(const LoopState& loop)
{
    std::array<char, WRITTEN_LINE_BYTES> text{};
    std::snprintf(text.data(), text.size(), "read: %s", std::strerror(errno));
    std::array<char, WRITTEN_LINE_BYTES> line{};
    return loop.reporting ? print_line(format_message(REPORT_ERROR, text.data(), line)) : 0;
}

} // namespace

int follow_input(int fd, const Plugin& plugin, const PluginArguments& arguments, bool reporting)
{
    LoopState loop{reporter_for(plugin.parse_record, plugin.read_file, arguments), plugin.interval_us, reporting, {},
                   now_ns()};
    for (;;) {
        const bool woken = wait_for_input(fd, wait_ms(loop)) == 0;
        const InputState input = woken ? take_waiting_input(fd, &loop) : INPUT_OPEN;
        if (input == INPUT_READ_FAILED) {
            (void)report_read_failure(loop);
            return 1;
        }
        if (input == INPUT_REPORT_FAILED)
            return 1;
        if (input == INPUT_ENDED)
            return finish(&loop) == 0 ? 0 : 1;
        if (report_when_due(&loop) != 0)
            return 1;
        if (woken)
            usleep(REST_US);
    }
}
