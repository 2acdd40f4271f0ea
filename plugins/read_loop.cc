// SPDX-License-Identifier: MIT
#include "read_loop.h"

#include "chunk_reports.h"
#include "records.h"
#include "report_lines.h"
#include "report_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

// After a wake-up the loop rests before it looks at the input again, so
// that an encoder writing a byte at a time (flac writes each backspace on
// its own, TooLAME each counter) wakes it about once a report: each
// wake-up costs more CPU than the reading. The rest lasts until the next
// report falls due, when the input is read and its newest figure goes
// out, so the rest never delays a report nor makes its figure older. What
// else comes in a rest (a warning, an error, the next file) waits for its
// end, one interval at most: a host shows it no later than the figure
// beside it. The end of the encoder's output ends a rest at once, so an
// encoder's last words are never held back. There is none before the
// first report.
//
// While a report is overdue (it fell due when the newest figure was the one
// reported last, as an encoder that prints the same percentage for many
// blocks has it), the next new figure goes out as it comes: the rest is
// this short, within the few milliseconds a report's spacing may exceed
// its interval.
constexpr int64_t OVERDUE_REST_NS = 3000000;

// A rest ends before the input could gather a part of what it holds, at
// the pace it came in since the last wake-up: an eighth of a pipe, and
// under half of what a terminal takes before its writer waits (17 to 20
// KB), so that the encoder never fills either while the loop rests, at
// 10 MB/s or when it writes twice as fast as it did, with the loop woken
// late.
constexpr int64_t PIPE_REST_FILL_PART = 8;
constexpr int64_t TERMINAL_REST_FILL_BYTES = READ_BYTES / 2;
// What a socket is taken to hold: a pipe's default size. A local socket
// counts its writer's writes as well as their bytes, so a writer of many
// small writes fills it sooner than that.
constexpr int SOCKET_HOLDS_BYTES = 65536;

// A pipe is grown to hold this much, so that an eighth of it holds over
// half a second of the fastest encoder's output (twolame's 45 kB/s), a
// report's interval: at 64 KB, most rests there ended to keep the pipe
// from filling, several wake-ups a report. Any process may ask for up to
// 1 MB, which the kernel counts against what all the user's pipes may
// hold, filled or not: a user past that bound is refused, and the pipe
// keeps its size.
constexpr int GROWN_PIPE_BYTES = 262144;

// A rest is at most twice the time since the wake-up before, over which the
// pace it is judged by was seen, and at least this long: a short while says
// too little of an encoder that has just begun to write, or to write faster.
// So an encoder that writes a line every 100 ms is rested through its next
// line from the second wake-up on, not woken by rests too short to hold one.
constexpr int64_t FIRST_REST_NS = 2000000;

constexpr int64_t NS_PER_US = 1000;
constexpr int64_t NS_PER_MS = 1000000;
constexpr int64_t NS_PER_S = 1000000000;

enum InputState : int {
    INPUT_OPEN,         // more may come
    INPUT_ENDED,        // the writer is gone
    INPUT_READ_FAILED,  // errno says why
    INPUT_REPORT_FAILED // standard output is gone
};

// What the input is, which says how a wake-up finds it empty.
enum InputKind : int {
    INPUT_STREAM,   // a pipe or a socket: a read hands out all that waits, up to its size
    INPUT_TERMINAL, // anything else that waits, a terminal above all: it hands out a few KB a read
    INPUT_FILE      // a regular file: a read never waits, so a rest would only hold the loop back
};

struct LoopState {
    Reporter reporter;
    useconds_t interval_us;
    bool reporting;
    InputKind kind;
    int64_t rest_fill_bytes; // what the input may gather while the loop rests
    RecordCutter cutter;
    int64_t next_report_ns = 0; // the earliest time for the next progress report
    int64_t rest_end_ns = 0;    // the input waits until then, unless a report falls due
    int64_t last_wake_ns = 0;   // when the input was last read
};

[[nodiscard]] InputKind input_kind(int fd)
{
    struct stat status{};
    if (fstat(fd, &status) != 0)
        return INPUT_TERMINAL; // the first read says what is wrong
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return INPUT_STREAM;
    return S_ISREG(status.st_mode) ? INPUT_FILE : INPUT_TERMINAL;
}

// Grows the pipe `fd` to GROWN_PIPE_BYTES where it holds less, and returns
// what the input may gather in a rest: a part of what the pipe holds, or
// under half of a terminal.
[[nodiscard]] int64_t rest_fill_bytes(int fd, InputKind kind)
{
    if (kind != INPUT_STREAM)
        return TERMINAL_REST_FILL_BYTES;
    int holds = fcntl(fd, F_GETPIPE_SZ);
    if (holds < 0) // a socket
        holds = SOCKET_HOLDS_BYTES;
    else if (holds < GROWN_PIPE_BYTES)
        holds = std::max(holds, fcntl(fd, F_SETPIPE_SZ, GROWN_PIPE_BYTES)); // what it holds now, or -1
    return holds / PIPE_REST_FILL_PART;
}

int64_t now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NS_PER_S + now.tv_nsec;
}

// The milliseconds from `now` to `deadline` (-1: none), rounded up so that
// a wait never ends before it.
int timeout_ms(int64_t deadline, int64_t now)
{
    if (deadline < 0)
        return -1;
    return static_cast<int>((std::max<int64_t>(0, deadline - now) + NS_PER_MS - 1) / NS_PER_MS);
}

// Waits on `fd` for `events`, or until `timeout_ms` runs out. Returns 0
// once `fd` is ready: for POLLIN with input or its end waiting; for
// POLLRDHUP alone at the writer's hang-up (or an error), which poll
// reports whatever was asked.
int wait_on_input(int fd, short events, int timeout_ms)
{
    pollfd input{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? 0 : -1;
}

// Waits out a rest, if one is on, then for input until a figure's report
// falls due. Returns 0 when input, or its end, waits to be read. A rest
// wakes only for the end of the input (POLLRDHUP adds a socket's writer
// that shuts down its side alone), so that the encoder's last words and
// the plugin's end never wait for it.
int wait_for_work(int fd, const LoopState& loop)
{
    int64_t now = now_ns();
    const int64_t report_due = loop.reporter.follow.figure_waiting ? loop.next_report_ns : -1;
    if (now < loop.rest_end_ns) {
        const int64_t rest_end = report_due < 0 ? loop.rest_end_ns : std::min(report_due, loop.rest_end_ns);
        if (wait_on_input(fd, POLLRDHUP, timeout_ms(rest_end, now)) == 0)
            return 0;
        now = now_ns();
    }
    return wait_on_input(fd, POLLIN, timeout_ms(report_due, now));
}

// The rest after a wake-up at `now` that took `taken` bytes and
// `cut_short` when it left input waiting: none before the first report,
// with input waiting, or on a file; otherwise until the next report is
// due, OVERDUE_REST_NS while one is overdue; shorter when the input came
// fast or the wake-up before was recent, then an even part of the time to
// the report.
int64_t rest_after(const LoopState& loop, int64_t now, size_t taken, bool cut_short)
{
    if (cut_short || !loop.reporter.follow.reported || taken == 0 || loop.kind == INPUT_FILE)
        return 0;
    const bool overdue = now >= loop.next_report_ns;
    const int64_t longest = overdue ? OVERDUE_REST_NS : loop.next_report_ns - now;
    const int64_t since_last_wake = now - loop.last_wake_ns;
    // A byte slower than the longest rest says no more: bounded so, the
    // product stays in range for a pipe of any size.
    const int64_t ns_per_byte = std::min(since_last_wake / static_cast<int64_t>(taken), longest);
    const int64_t until_filled = ns_per_byte * loop.rest_fill_bytes;
    const int64_t grown = std::max(FIRST_REST_NS, 2 * since_last_wake);
    // Never 0: the time to the report is divided by it below.
    const int64_t bounded = std::max<int64_t>(1, std::min(until_filled, grown));
    // The time to the next report is shared out evenly in as few rests as
    // the bound allows (one where it allows the whole), so that the last of
    // them ends at the report: a short one before it would make the rest
    // after it short too, and wake the loop more often. An overdue report
    // has no such time, and a part of its short rest would only wake the
    // loop sooner.
    const int64_t rest = overdue ? std::min(bounded, longest) : longest / ((longest + bounded - 1) / bounded);
    // poll counts in milliseconds: a shorter rest would last one, longer
    // than the input allows. Input that comes this fast wakes the loop at
    // every read anyway.
    return rest < NS_PER_MS ? 0 : rest;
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

// True when `fd` may hold more input after a read that `filled` the
// buffer or did not.
bool more_may_wait(int fd, InputKind kind, bool filled)
{
    switch (kind) {
    case INPUT_STREAM:
        return filled;
    case INPUT_FILE:
        return true;
    case INPUT_TERMINAL:
        break;
    }
    return wait_on_input(fd, POLLIN, 0) == 0;
}

// Reads what is waiting on `fd`, a bounded amount, and takes its records.
InputState take_waiting_input(int fd, LoopState* loop, Taken* taken)
{
    std::array<char, READ_BYTES> buffer; // filled by read() before any use
    bool more = true;
    while (more) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (got < 0 && errno == EIO))
            return INPUT_ENDED;
        if (got < 0)
            return errno == EAGAIN ? INPUT_OPEN : INPUT_READ_FAILED;
        if (take_chunk(loop, std::string_view(buffer.data(), static_cast<size_t>(got))) != 0)
            return INPUT_REPORT_FAILED;
        const bool filled = static_cast<size_t>(got) == buffer.size();
        taken->bytes += static_cast<size_t>(got);
        taken->cut_short = filled || taken->bytes >= MOST_TAKEN_PER_WAKE;
        more = taken->bytes < MOST_TAKEN_PER_WAKE && more_may_wait(fd, loop->kind, filled);
    }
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
    const int64_t start = now_ns();
    const InputKind kind = input_kind(fd);
    LoopState loop{reporter_for(plugin.parse_record, plugin.read_file, arguments, plugin.spinner),
                   plugin.interval_us,
                   reporting,
                   kind,
                   rest_fill_bytes(fd, kind),
                   {},
                   start,
                   0,
                   start};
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
