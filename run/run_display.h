// SPDX-License-Identifier: MIT
// Where vantrel-run shows a run: a bar on a terminal, or lines on a pipe.
#pragma once

#include <vantrel.h>

#include <termios.h>
#include <time.h>

#include <array>
#include <cstddef>

// Room for the label of the file being encoded; a longer name is cut.
constexpr size_t FILE_LABEL_BYTES = 256;

struct RunDisplay {
    bool bar = false;     // both streams are a terminal, and no --json
    bool json = false;
    int columns = 0;      // of that terminal
    bool bar_drawn = false;
    bool echo_held = false; // the terminal's echo of ^C is off while the bar is shown
    termios terminal{};     // the terminal's settings before
    timespec start{};
    std::array<char, FILE_LABEL_BYTES> file{}; // beside the bar: the file being encoded, "b.wav 2/3"
};

// Chooses how to show the run, and starts its clock. On a terminal the
// echo of control characters goes off while the bar is shown: a Ctrl-C
// would otherwise put its "^C" at the end of the bar's line, and past the
// terminal's last column.
[[nodiscard]] RunDisplay open_display(bool json);

// Shows one valid report of `run`: a file report as the file's name and
// place beside the bar, or as its line or object. Returns 0, or -1 when it
// could not be written (said on standard error).
[[nodiscard]] int show_report(RunDisplay* display, const vantrel_run* run, const vantrel_report& report,
                              const char* message);

// Shows how the run ended: the encoder's last lines on standard error when
// it failed, and with --json the closing object with `exit_status`, the
// status vantrel-run ends with, and the signal that ended the run. Leaves
// the terminal as it was. Returns 0, or -1 as show_report does.
[[nodiscard]] int show_end(RunDisplay* display, const vantrel_run* run, const vantrel_outcome& outcome,
                           int exit_status);

// Shows the end of a run that vantrel-run ended on `signal_number`: the bar's
// line finished, the terminal as it was, and with --json the closing
// object. Returns 0, or -1 as show_report does.
[[nodiscard]] int show_end_by_signal(RunDisplay* display, int signal_number, int exit_status);

// Leaves the terminal on a fresh line after a bar, and with its settings
// as they were. Returns 0, or -1 as show_report does.
[[nodiscard]] int finish_display(RunDisplay* display);
