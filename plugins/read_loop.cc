// SPDX-License-Identifier: MIT
#include "read_loop.h"

#include "chunk_reports.h"
#include "records.h"
#include "report_lines.h"
#include "report_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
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

// After a wake-up the loop rests up to this long before it looks at the
// input again, so that an encoder writing a byte at a time (flac writes
// each backspace on its own, TooLAME each counter) wakes it at most twenty
// times a second: each wake-up costs about as much CPU as the reading. The
// rest is a deadline, not a sleep: a report that falls due ends it, after
// the input has been read, so the rest never delays a report nor makes
// its figure older. There is none before the first report.
constexpr int64_t REST_NS = 50000000;

// While a report is overdue (it fell due when the newest figure was the one
// reported last, as an encoder that prints the same percentage for many
// blocks has it), the next new figure goes out as it comes: the rest is
// this short, within the few milliseconds a report's spacing may exceed
// its interval.
constexpr int64_t OVERDUE_REST_NS = 3000000;

// A rest ends before the input could hold this much at the pace it came in
// at the last wake-up, so the encoder never fills a pipe (64 KB) or a
// terminal while the loop rests, at 10 MB/s either.
constexpr int64_t REST_FILL_BYTES = READ_BYTES / 2;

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
    int64_t rest_end_ns = 0;    // the input waits until then, unless a report falls due
    int64_t last_wake_ns = 0;   // when the input was last read
};

int64_t now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NS_PER_S + now.tv_nsec;
}

// The next deadline: the next report due while a figure waits for it, or
// the end of a rest, whichever comes first; -1 when there is none.
int64_t next_deadline_ns(const LoopState& loop, bool resting)
{
    int64_t deadline = loop.reporter.follow.figure_waiting ? loop.next_report_ns : -1;
    if (resting && (deadline < 0 || loop.rest_end_ns < deadline))
        deadline = loop.rest_end_ns;
    return deadline;
}

// Returns 0 once `fd` has input (or its end) waiting, -1 when `timeout_ms`
// ran out. A negative `fd` waits for the time alone.
int wait_for_input(int fd, int timeout_ms)
{
    pollfd input{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? 0 : -1;
}

// Waits for input outside a rest, or for the next deadline. Returns 0 when
// input waits to be read: at a deadline in a rest, whatever has come.
int wait_for_work(int fd, const LoopState& loop)
{
    const int64_t now = now_ns();
    const bool resting = now < loop.rest_end_ns;
    const int64_t deadline = next_deadline_ns(loop, resting);
    const int64_t left = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now);
    const int timeout_ms = left < 0 ? -1 : static_cast<int>((left + NS_PER_MS - 1) / NS_PER_MS);
    if (!resting)
        return wait_for_input(fd, timeout_ms);
    (void)wait_for_input(-1, timeout_ms);
    return wait_for_input(fd, 0);
}

// The rest after a wake-up that took `taken` bytes and `cut_short` when it
// left input waiting: none before the first report or with input waiting;
// otherwise REST_NS, OVERDUE_REST_NS while a report is overdue, shorter
// when the input came fast.
int64_t rest_after(const LoopState& loop, int64_t now, size_t taken, bool cut_short)
{
    if (cut_short || !loop.reporter.follow.reported || taken == 0)
        return 0;
    const int64_t longest = now >= loop.next_report_ns ? OVERDUE_REST_NS : REST_NS;
    const int64_t since_last = std::min(REST_NS, now - loop.last_wake_ns);
    const int64_t until_filled = since_last / static_cast<int64_t>(taken) * REST_FILL_BYTES;
    return std::min(longest, until_filled);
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

// The lines of one chunk go out together, in one write where they fit: an
// encoder that names a file every few records (oggenc on many short
// inputs) would otherwise cost a call for each line.
constexpr size_t CHUNK_LINES_BYTES = 4 * RECORD_LINES_BYTES;

[[nodiscard]] int take_chunk(LoopState* loop, std::string_view chunk)
{
    if (!loop->reporting)
        return 0;
    ChunkCut cut;
    // Scratch written before it is read: not cleared, as this runs for every chunk.
    std::array<char, RECORD_LINES_BYTES> lines;
    std::array<char, CHUNK_LINES_BYTES> gathered;
    size_t gathered_size = 0;
    std::string_view report;
    while (take_chunk_report(&loop->reporter, &loop->cutter, &cut, &chunk, lines, &report) == 0) {
        if (gathered_size + report.size() > gathered.size()) {
            if (print_line({gathered.data(), gathered_size}) != 0)
                return -1;
            gathered_size = 0;
        }
        std::copy_n(report.data(), report.size(), gathered.data() + gathered_size);
        gathered_size += report.size();
    }
    return print_line({gathered.data(), gathered_size});
}

// What one wake-up took.
struct Taken {
    size_t bytes = 0;
    bool cut_short = false; // more may wait: the last read filled the buffer, or the bound was reached
};

// Reads what is waiting on `fd`, a bounded amount, and takes its records.
InputState take_waiting_input(int fd, LoopState* loop, Taken* taken)
{
    std::array<char, READ_BYTES> buffer; // filled by read() before any use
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
        taken->bytes += static_cast<size_t>(got);
        taken->cut_short = static_cast<size_t>(got) == buffer.size() || taken->bytes >= MOST_TAKEN_PER_WAKE;
    } while (taken->bytes < MOST_TAKEN_PER_WAKE && wait_for_input(fd, 0) == 0);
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
        const bool woken = wait_for_work(fd, loop) == 0;
        Taken taken;
        const InputState input = woken ? take_waiting_input(fd, &loop, &taken) : INPUT_OPEN;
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
        if (woken) {
            const int64_t now = now_ns();
            loop.rest_end_ns = now + rest_after(loop, now, taken.bytes, taken.cut_short);
            loop.last_wake_ns = now;
        }
    }
}
