// SPDX-License-Identifier: MIT
// Where vantrel-run shows a run: a bar on a terminal, or lines on a pipe.
#pragma once

#include <vantrel.h>

#include <time.h>

struct RunDisplay {
    bool bar = false;     // both streams are a terminal, and no --json
    bool json = false;
    int columns = 0;      // of that terminal
    bool bar_drawn = false;
    timespec start{};
};

// Chooses how to show the run, and starts its clock.
[[nodiscard]] RunDisplay open_display(bool json);

// Shows one valid report.
void show_report(RunDisplay* display, const vantrel_report& report, const char* message);

// Shows how the run ended: the encoder's last lines on standard error when
// it failed, and with --json the closing object.
void show_end(RunDisplay* display, const vantrel_run* run, const vantrel_outcome& outcome, int exit_status);

// Leaves the terminal on a fresh line after a bar.
void finish_display(RunDisplay* display);
