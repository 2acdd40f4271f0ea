// SPDX-License-Identifier: MIT
// The tester's poll loop: the plugin's output read whenever it is ready,
// and every 0.475 s one line of it echoed, decoded and shown, while the
// tester passes the program's output on to the plugin as it comes and keeps
// its children reaped.
#pragma once

#include "line_reader.h"
#include "options.h"
#include "pipeline.h"

#include <signal.h>

#include <span>

// What a poll found besides the report it decoded.
struct PollFacts {
    bool line_read = false;    // a line was read and decoded
    long long line_end = 0;    // where it ended in the plugin's output
    bool found_output = false; // some plugin output came in
    long dropped = 0;          // bytes dropped
    DroppedReports dropped_reports{}; // what the dropped lines said
    int read_errno = 0;        // why the output could not be read, or 0
};

// The plugin's output as it is read, whenever it is ready, and shown a
// line a poll.
struct ReportStream {
    int fd = -1; // non-blocking
    PollLineReader reader;
    bool ended = false; // the plugin's end has closed and everything was read
    PollTake take;      // what has come since the last poll
    PollFacts facts;    // likewise
};

// Takes what is waiting on `stream` without blocking, for the next poll.
void take_waiting(ReportStream* stream);

// Takes what is waiting on `stream` without blocking. When a line has come
// since the last poll complete (or cut, or the output has ended), echoes
// it on standard error and returns what parse_report makes of it, filling
// `progress` and `message`. Otherwise returns PLUGIN_MSG_PARSE_ERR and
// leaves both alone, after the no-report message or the echo of a line
// that has waited a whole poll for its newline. Sets `facts` to what came
// since the last poll.
[[nodiscard]] int poll_report(ReportStream* stream, double* progress, std::span<char> message, PollFacts* facts);

// Prints the decoded report for a result of poll_report.
void print_report(int result, double progress, const char* message);

// Polls until a stop signal comes, after which it ends and reaps both
// children and ends the tester by that signal. Once the time limit of the
// options has passed, it ends both children alike, says so and exits with
// status 3. With until_exit it ends once the run is over, prints the
// summary and returns the exit status: 0 for a clean run or an error
// reported for a program that failed, 2 otherwise.
[[nodiscard]] int run_poll_loop(Pipeline* pipeline, const TesterOptions& options, const sigset_t& sleep_mask);
