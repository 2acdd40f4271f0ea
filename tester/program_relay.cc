// SPDX-License-Identifier: MIT
#include "program_relay.h"

#include "eintr.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace {

// A program that writes without a pause still lets the tester poll on
// time: one turn passes on this many chunks at most.
constexpr int TURN_CHUNKS = 64;

void close_end(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

// Blanks and line endings carry no progress: a program that ends its last
// line a moment after the text, or adds an empty line, has written nothing
// that a report should follow.
[[nodiscard]] bool carries_text(const ProgramRelay& relay)
{
    const std::string_view pending(relay.pending.data() + relay.start, relay.end - relay.start);
    return pending.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Taken before a write of text: what came in after it may answer it, what
// came in before cannot.
void mark_reports(ProgramRelay* relay, const ReportPlace& reports)
{
    if (!carries_text(*relay))
        return;
    int waiting = 0;
    if (ioctl(reports.fd, FIONREAD, &waiting) != 0)
        waiting = 0; // a mark too low only lets a report count as later
    relay->report_mark = reports.taken + waiting;
    relay->output_seen = true;
}

// Writes what is pending as far as the plugin's input takes it. A terminal
// whose master has closed (the plugin has gone) says EIO: what is pending
// then has no reader and is dropped.
void write_pending(ProgramRelay* relay, const ReportPlace& reports)
{
    while (relay->start < relay->end) {
        mark_reports(relay, reports);
        if (relay->plugin_fd < 0)
            break;
        const ssize_t put = retry_on_eintr(
            [&] { return write(relay->plugin_fd, relay->pending.data() + relay->start, relay->end - relay->start); });
        if (put < 0 && errno == EAGAIN)
            return;
        if (put < 0)
            close_end(&relay->plugin_fd);
        else
            relay->start += static_cast<size_t>(put);
    }
    relay->start = relay->end = 0;
}

// Reads one chunk when nothing is pending. The end of the program's output
// is EIO on a terminal whose writers have all closed.
[[nodiscard]] int read_output(ProgramRelay* relay)
{
    if (relay->program_fd < 0 || relay->end > 0)
        return 0;
    const ssize_t got =
        retry_on_eintr([&] { return read(relay->program_fd, relay->pending.data(), relay->pending.size()); });
    if (got > 0) {
        relay->end = static_cast<size_t>(got);
        keep_output(&relay->tail, std::string_view(relay->pending.data(), relay->end));
    } else if (got == 0 || errno == EIO) {
        close_end(&relay->program_fd);
    } else if (errno != EAGAIN) {
        return -1;
    }
    return 0;
}

} // namespace

void watch_relay(const ProgramRelay& relay, std::span<pollfd, RELAY_POLL_SLOTS> watched)
{
    const bool pending = relay.start < relay.end;
    watched[0] = pollfd{pending ? -1 : relay.program_fd, POLLIN, 0};
    watched[1] = pollfd{pending ? relay.plugin_fd : -1, POLLOUT, 0};
}

int pass_on_output(ProgramRelay* relay, const ReportPlace& reports)
{
    for (int chunk = 0; chunk < TURN_CHUNKS; ++chunk) {
        write_pending(relay, reports);
        if (relay->end > 0)
            return 0; // the plugin's input is full
        if (read_output(relay) != 0)
            return -1;
        if (relay->end == 0)
            break;
    }
    write_pending(relay, reports);
    if (relay->program_fd < 0 && relay->end == 0)
        close_end(&relay->plugin_fd);
    return 0;
}

size_t last_program_line(const ProgramRelay& relay, std::span<char> line)
{
    if (line.empty())
        return 0;
    std::array<char, OUTPUT_TAIL_BYTES + 1> lines{};
    size_t length =
        terminal_lines({relay.tail.bytes.data(), relay.tail.size}, relay.tail.cut, lines.data(), lines.size());
    if (length > 0 && lines[length - 1] == '\n')
        --length;
    std::string_view last(lines.data(), length);
    const size_t newline = last.rfind('\n');
    if (newline != std::string_view::npos)
        last.remove_prefix(newline + 1);
    last.remove_prefix(std::min(last.find_first_not_of(" \t"), last.size()));
    const size_t kept = std::min(last.size(), line.size() - 1);
    std::copy_n(last.data(), kept, line.data());
    line[kept] = '\0';
    return kept;
}
