// SPDX-License-Identifier: MIT
// What to report: the readings of an encoder's records, in order, turned
// into the reports a host gets. Figures wait for the next report, which
// gives the newest of them; the closing line, warnings and errors go out at
// once. Pure: the loop that reads and prints holds one FollowState.
#pragma once

#include "plugin_core.h"

struct FollowState {
    bool figure_waiting = false; // a figure has come since the last progress report
    double newest = 0.0;         // the newest figure
    bool reported = false;       // a progress report has been printed
    double last_reported = 0.0;  // the fraction of the last one
    bool closed = false;         // the closing line came: the run is complete
    bool failed = false;         // the encoder reported an error: the run cannot be complete
};

enum FollowAction : int {
    FOLLOW_NOTHING = 0,     // nothing to print now
    FOLLOW_PROGRESS,        // print progress `fraction` now
    FOLLOW_MESSAGE,         // print the reading's warning or error now
};

// Takes the reading of one complete record and returns what to print at
// once. A figure from 0 to 1 becomes the newest and waits; the closing line
// gives 1.0 at once, unless that was the last report, and ends the figures:
// any that follow are passed over. Anything outside 0 to 1, not-a-number
// included, is no figure. An error goes out at once and ends the figures
// too, and a closing line after it gives no 1.0: encoders that fail while
// writing often go on to print their closing line over a cut file. A figure
// that came before the error still goes out when due.
[[nodiscard]] FollowAction follow_record(FollowState* state, const RecordReading& reading, double* fraction);

// Takes the reading of a record still growing: only a figure counts, as
// above; anything else waits for the record to be complete.
void follow_growing_record(FollowState* state, const RecordReading& reading);

// The progress report due at the end of an interval: returns 0 and sets
// `fraction` to the newest figure, or -1 when none has come since the last
// report or it equals the figure last reported.
[[nodiscard]] int take_due_figure(FollowState* state, double* fraction);
