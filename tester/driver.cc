// SPDX-License-Identifier: MIT
#include "driver.h"

#include "children.h"
#include "eintr.h"
#include "report_decode.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "visible_text.h"

#include <monotonic_clock.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long POLL_INTERVAL_MS = 475;
constexpr size_t MESSAGE_BYTES = LINE_LIMIT + 3; // any message a line can carry, and its NUL
constexpr size_t READ_CHUNK = 4096;
// A plugin that floods its output still gets polled on time: one take stops
// reading here, and the wait for the poll goes on.
constexpr size_t POLL_READ_LIMIT = 1 << 20;
// Under --until-exit, how long the run waits for the second child once the
// first has ended (the plugin only once its output is used up).
constexpr long long UNTIL_EXIT_GRACE_MS = 5000;
constexpr int UNCLEAN_RUN_STATUS = 2;
constexpr int LIMIT_REACHED_STATUS = 3;

// Reads what is waiting; the end of the plugin's output (EIO on a terminal
// whose other end has closed, 0 on a pipe) completes its last line.
void read_waiting(ReportStream* stream, PollTake* take, PollFacts* facts)
{
    std::array<char, READ_CHUNK> chunk{};
    for (size_t total = 0; total < POLL_READ_LIMIT && !stream->ended;) {
        const ssize_t got = retry_on_eintr([&] { return read(stream->fd, chunk.data(), chunk.size()); });
        if (got > 0) {
            take_bytes(&stream->reader, std::string_view(chunk.data(), static_cast<size_t>(got)), take);
            total += static_cast<size_t>(got);
            facts->found_output = true;
        } else if (got == 0 || errno == EIO) {
            stream->ended = true;
            take_last_line(&stream->reader, take);
        } else {
            if (errno != EAGAIN)
                facts->read_errno = errno;
            return;
        }
    }
}

// The line as read, control characters made visible; its own ending stays
// as it came, and a line that had none gets a newline.
void echo_line(const PollTake& take)
{
    std::string_view line(take.line.data(), take.length);
    std::string_view ending = "\n";
    if (line.ends_with("\r\n"))
        ending = "\r\n";
    else if (!line.ends_with("\n"))
        ending = "";
    line.remove_suffix(ending.size());
    std::fputs("*** Output read from plugin : ", stderr);
    print_visible(line, stderr);
    if (ending.empty())
        std::fputc('\n', stderr);
    else
        std::fwrite(ending.data(), 1, ending.size(), stderr);
}

void print_dropped(long dropped)
{
    if (dropped > 0)
        std::fprintf(stderr, "*** %ld further bytes from plugin dropped\n", dropped);
}

} // namespace

void take_waiting(ReportStream* stream)
{
    read_waiting(stream, &stream->take, &stream->facts);
}

int poll_report(ReportStream* stream, double* progress, std::span<char> message, PollFacts* facts)
{
    take_waiting(stream);
    // The next poll starts afresh; what came since the last one is this poll's.
    const PollTake take = stream->take;
    *facts = stream->facts;
    stream->take = PollTake{};
    stream->facts = PollFacts{};
    facts->dropped = take.dropped;
    facts->dropped_reports = take.dropped_reports;
    const bool show_unfinished = finish_poll(&stream->reader, take);
    if (take.have_line) {
        echo_line(take);
        print_dropped(take.dropped);
        facts->line_read = true;
        facts->line_end = take.line_end;
        return parse_report(take.line.data(), progress, message);
    }
    if (show_unfinished) {
        std::fputs("*** Output read from plugin, no newline yet : ", stderr);
        print_visible(unfinished_line(stream->reader), stderr);
        std::fputc('\n', stderr);
    } else {
        std::fputs("*** No report available from plugin. Ctrl-C to stop\n", stderr);
    }
    print_dropped(take.dropped);
    return PLUGIN_MSG_PARSE_ERR;
}

void print_report(int result, double progress, const char* message)
{
    switch (result) {
    case PLUGIN_MSG_PARSE_ERR:
        std::fputs("*** PLUGIN_MSG_PARSE_ERR returned\n", stderr);
        return;
    case PLUGIN_MSG_WARNING:
        std::fputs("Report type : warning,\nMsg : ", stdout);
        break;
    case PLUGIN_MSG_ERROR:
        std::fputs("Report type : error,\nMsg : ", stdout);
        break;
    case PLUGIN_MSG_FILE:
        std::fputs("Report type : file,\nMsg : ", stdout);
        break;
    case PLUGIN_MSG_PROGRESS:
        std::printf("Report type : progress, Progress : %f,\nMsg : ", progress);
        break;
    default:
        return;
    }
    print_visible(message, stdout);
    std::putchar('\n');
}

namespace {

// Everything the poll loop keeps for the run.
struct TesterRun {
    Pipeline* pipeline = nullptr;
    ReportStream stream;
    RunTally tally;
    double progress = -1.0;
    std::array<char, MESSAGE_BYTES> message{};
    long long first_end_ms = -1; // when the first child was seen ended, under --until-exit
    bool ended_by_tester = false;
    long long limit_at_ms = -1;      // when --limit ends the run; -1 for never
    const char* limit = nullptr;     // its seconds as given
};

// Ends both children and all they started, saying so if that fails.
void end_both(Pipeline* pipeline)
{
    if (end_children(pipeline) != 0) {
        std::array<char, 128> reason{};
        print_error("Cannot end the children", strerror_r(errno, reason.data(), reason.size()));
    }
}

// A failure of the tester's own: its children go with it.
[[noreturn]] void fail_run(Pipeline* pipeline, const char* text, const char* reason)
{
    print_error(text, reason);
    end_both(pipeline);
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void stop_by_signal(Pipeline* pipeline, int signal_number)
{
    std::fflush(stdout);
    // Ctrl-C goes on to the children's groups, and they may have their own
    // way of ending on it: a while for that before SIGTERM.
    if (signal_number == SIGINT && interrupt_children(pipeline, END_GRACE_MS) != 0) {
        std::array<char, 128> reason{};
        print_error("Cannot interrupt the children", strerror_r(errno, reason.data(), reason.size()));
    }
    end_both(pipeline);
    end_by_signal(signal_number);
}

void reap_exited(Pipeline* pipeline)
{
    if (follow_children(pipeline, 0) != 0) {
        std::array<char, 128> reason{};
        fail_run(pipeline, "Cannot hear the children's keeper", strerror_r(errno, reason.data(), reason.size()));
    }
}

// One poll: the blank line, the line taken and its report, the tally.
void poll_once(TesterRun* run)
{
    const bool program_running = !run->pipeline->program.reaped;
    std::putchar('\n');
    PollFacts facts;
    const int result = poll_report(&run->stream, &run->progress, run->message, &facts);
    if (facts.read_errno != 0) {
        std::array<char, 128> reason{};
        fail_run(run->pipeline, "Cannot read the plugin's output",
                 strerror_r(facts.read_errno, reason.data(), reason.size()));
    }
    print_report(result, run->progress, run->message.data());
    const double previous = run->tally.last_progress;
    if (facts.line_read && count_report(&run->tally, result, run->progress, facts.line_end))
        std::fprintf(stderr, "*** Progress went backwards : %f after %f\n", run->progress, previous);
    count_dropped(&run->tally, facts.dropped_reports);
    run->tally.dropped += facts.dropped;
    run->tally.polls_while_program_ran += program_running ? 1 : 0;
    run->tally.outputs_while_program_ran += program_running && facts.found_output ? 1 : 0;
    // A tester writing to a file or a pipe loses nothing when it is ended.
    std::fflush(stdout);
}

[[noreturn]] void stop_at_limit(TesterRun* run)
{
    std::fflush(stdout);
    end_both(run->pipeline);
    std::fprintf(stderr, "*** Time limit of %s seconds reached : program and plugin ended\n", run->limit);
    std::exit(LIMIT_REACHED_STATUS);
}

// Waits for the next poll, passing the program's output on to the plugin as
// it comes and reading the plugin's output whenever it is ready, so that
// neither waits for the tester; a stop signal or the time limit ends the run
// meanwhile.
void wait_for_poll(TesterRun* run, const sigset_t& sleep_mask)
{
    const long long poll_at = monotonic_ms() + POLL_INTERVAL_MS;
    ProgramRelay* relay = &run->pipeline->relay;
    for (;;) {
        std::array<pollfd, RELAY_POLL_SLOTS + 1> watched{};
        watch_relay(*relay, std::span<pollfd, RELAY_POLL_SLOTS>(watched.data(), RELAY_POLL_SLOTS));
        pollfd& reports = watched[RELAY_POLL_SLOTS];
        const bool reading = !run->stream.ended && run->stream.facts.read_errno == 0;
        reports = pollfd{reading ? run->stream.fd : -1, POLLIN, 0};
        const long long wake_at = run->limit_at_ms >= 0 ? std::min(poll_at, run->limit_at_ms) : poll_at;
        const int signal_number = wait_unless_stopped(wake_at, sleep_mask, watched);
        if (signal_number != 0)
            stop_by_signal(run->pipeline, signal_number);
        if (reports.revents != 0)
            take_waiting(&run->stream);
        if (pass_on_output(relay, ReportPlace{run->stream.fd, run->stream.reader.taken}) != 0) {
            std::array<char, 128> reason{};
            fail_run(run->pipeline, "Cannot read the program's output",
                     strerror_r(errno, reason.data(), reason.size()));
        }
        const long long now = monotonic_ms();
        if (run->limit_at_ms >= 0 && now >= run->limit_at_ms)
            stop_at_limit(run);
        if (now >= poll_at)
            return;
    }
}

// Under --until-exit: over once both children have ended and the plugin's
// output is used up, or once the grace after the first end has passed.
[[nodiscard]] bool run_is_over(TesterRun* run)
{
    const bool program_done = run->pipeline->program.reaped;
    const bool plugin_done = run->pipeline->plugin.reaped && run->stream.ended;
    if (program_done && plugin_done)
        return true;
    if (!program_done && !plugin_done)
        return false;
    if (run->first_end_ms < 0)
        run->first_end_ms = monotonic_ms();
    if (monotonic_ms() - run->first_end_ms < UNTIL_EXIT_GRACE_MS)
        return false;
    end_both(run->pipeline);
    run->ended_by_tester = true;
    return true;
}

} // namespace

int run_poll_loop(Pipeline* pipeline, const TesterOptions& options, const sigset_t& sleep_mask)
{
    TesterRun run;
    run.pipeline = pipeline;
    run.stream.fd = pipeline->report_fd;
    if (options.limit_ms >= 0) {
        run.limit_at_ms = monotonic_ms() + options.limit_ms;
        run.limit = options.limit;
    }
    for (;;) {
        wait_for_poll(&run, sleep_mask);
        reap_exited(pipeline);
        poll_once(&run);
        if (options.until_exit && run_is_over(&run))
            break;
    }
    run.tally.program_wrote = pipeline->relay.output_seen;
    run.tally.output_mark = pipeline->relay.report_mark;
    std::array<char, MESSAGE_BYTES> last_line{};
    last_program_line(pipeline->relay, last_line);
    run.tally.program_last_line = last_line.data();
    const RunEnd end{pipeline->program, pipeline->plugin, run.ended_by_tester};
    print_summary(run.tally, end, stdout);
    return judge_run(run.tally, end) == RunVerdict::NOT_CLEAN ? UNCLEAN_RUN_STATUS : EXIT_SUCCESS;
}
