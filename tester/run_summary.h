// SPDX-License-Identifier: MIT
// What --until-exit tells a plugin author at the end of a run, and whether
// the run was clean enough for a CI job to pass.
#pragma once

#include "child_process.h"
#include "line_reader.h"

#include <cstdio>

// A tally of the run, kept at every poll.
struct RunTally {
    int progress_reports = 0;
    int warnings = 0;
    int errors = 0;
    int rejected = 0;       // lines that were no valid report
    int backwards = 0;      // progress reports below the one before
    long dropped = 0;       // bytes of plugin output never shown
    double last_progress = -1.0;
    int polls_while_program_ran = 0;
    int outputs_while_program_ran = 0; // of those polls, the ones that found plugin output
};

// How the run ended for each child.
struct RunEnd {
    Child program;
    Child plugin;
    bool ended_by_tester = false; // a child outlived the grace and was ended
};

// Counts a decoded report, a result of parse_report. Returns true when it is
// progress below the last one, which the trace flags.
[[nodiscard]] bool count_report(RunTally* tally, int result, double progress);

// Counts the reports a poll dropped after the one it showed.
void count_dropped(RunTally* tally, const DroppedReports& dropped);

// True when the program exited 0, the plugin ended by itself with status 0,
// it reported progress and not only after the program had ended, and no
// line was rejected, no progress went backwards and no error was reported.
// Bytes dropped are no fault (a plugin that reports more often than the
// tester polls always has some), but the reports they held count.
[[nodiscard]] bool run_was_clean(const RunTally& tally, const RunEnd& end);

// Prints the summary on `stream`.
void print_summary(const RunTally& tally, const RunEnd& end, FILE* stream);
