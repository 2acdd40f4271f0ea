// SPDX-License-Identifier: MIT
// What --until-exit tells a plugin author at the end of a run, and whether
// the plugin followed the program as a CI job expects: to 1.0 after the
// program's last output, or to an error when the program failed.
#pragma once

#include "child_process.h"
#include "line_reader.h"

#include <cstdio>
#include <span>

// A tally of the run, kept at every poll.
struct RunTally {
    int progress_reports = 0;
    int warnings = 0;
    int errors = 0;
    int rejected = 0;       // lines that were no valid report
    int backwards = 0;      // progress reports below the one before
    long dropped = 0;       // bytes of plugin output never shown
    double last_progress = -1.0;
    long long last_progress_end = -1; // where the last progress line ended in the plugin's output
    int polls_while_program_ran = 0;
    int outputs_while_program_ran = 0; // of those polls, the ones that found plugin output
    bool program_wrote = false;        // the program wrote text, more than blanks and line endings
    long long output_mark = 0;         // the plugin's output in when the program's last text was passed on
    const char* program_last_line = ""; // what the program's terminal showed last
};

// How the run ended for each child.
struct RunEnd {
    Child program;
    Child plugin;
    bool ended_by_tester = false; // a child outlived the grace and was ended
};

// Counts a decoded report, a result of parse_report, whose line ended at
// `line_end` in the plugin's output. Returns true when it is progress below
// the last one, which the trace flags.
[[nodiscard]] bool count_report(RunTally* tally, int result, double progress, long long line_end);

// Counts the reports a poll dropped after the one it showed.
void count_dropped(RunTally* tally, const DroppedReports& dropped);

enum class RunVerdict {
    CLEAN,              // the program exited 0, the plugin followed it to 1.0
    FAILED_AS_EXPECTED, // the program failed, the plugin reported an error
    NOT_CLEAN,
};

// The faults of a run, each a short sentence; the verdict is NOT_CLEAN when
// there is one. In every run the plugin must end by itself with status 0,
// report while the program runs rather than hold its reports back, and
// write no rejected line and no progress below the one before. A run without
// an error report must end at progress 1.0, reported after the program's
// last output, of a program that exited 0. A run with one is judged by it:
// the program must have failed; its progress does not count. Bytes dropped
// are no fault (a plugin that reports more often than the tester polls
// always has some), but the reports they held count. Returns the number of
// faults, of which the first `faults.size()` are stored.
[[nodiscard]] size_t find_faults(const RunTally& tally, const RunEnd& end, std::span<const char*> faults);

[[nodiscard]] RunVerdict judge_run(const RunTally& tally, const RunEnd& end);

// Prints the summary on `stream`.
void print_summary(const RunTally& tally, const RunEnd& end, FILE* stream);
