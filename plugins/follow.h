// SPDX-License-Identifier: MIT
// What to report: the readings of an encoder's records, in order, turned
// into the reports a host gets. Figures wait for the next report, which
// gives the newest of them; the closing line, warnings and errors go out at
// once. Pure: the loop that reads and prints holds one FollowState.
//
// Several input files in one command: a record that names a file starts
// the next one, and the progress reported is the fraction of the whole
// command. With a count of n files, file i at its own fraction f is
// (i - 1 + f) / n, and each file's closing line gives i / n at once;
// without a count it is f, and a closing line gives nothing at once, since
// another file may follow. 1.0 comes only once the command is done: at the
// last file's closing line where the count says it is the last, otherwise
// at the end of the input after a file's closing line. A run whose encoder
// names no file is one file, its closing line 1.0 at once.
//
// An error ends the figures of its file, and that file's closing line
// gives nothing: encoders that fail while writing often go on to print
// their closing line over a cut file. A figure that came before the error
// still goes out when due; the next file starts afresh.
#pragma once

#include "plugin_core.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A file's name as the encoder prints it is kept up to this many bytes.
constexpr size_t FILE_NAME_BYTES = 256;

struct FollowState {
    bool figure_waiting = false; // a figure has come since the last progress report
    double newest = 0.0;         // the newest figure, of the whole command
    bool reported = false;       // a progress report has been printed
    double last_reported = 0.0;  // the fraction of the last one
    bool closed = false;         // the command is complete: 1.0 was due
    bool failed = false;         // the encoder reported an error of the file being encoded
    int64_t inputs = 0;          // the files the command names, 0 when unknown
    int64_t place = 0;           // the file being encoded, from 1; 0 before any is named
    bool file_open = false;      // that file has started and its closing line not yet come
    std::array<char, FILE_NAME_BYTES> file_name{}; // its name, cut to fit
    size_t file_name_size = 0;
};

// A FollowState for a command of `inputs` files, 0 when unknown.
[[nodiscard]] FollowState follow_state_for(int64_t inputs);

enum FollowAction : int {
    FOLLOW_NOTHING = 0,     // nothing to print now
    FOLLOW_PROGRESS,        // print progress `fraction` now
    FOLLOW_MESSAGE,         // print the reading's warning or error now
};

// Takes `file`, the input file that one complete record names, if any.
// Returns 0 when it starts the next file of the command, which is then
// state->place, named `name` (a view into the state), of `count` files
// (0 when unknown, or when the command has turned out to hold more than
// its count said); -1 when it starts none.
[[nodiscard]] int follow_file(FollowState* state, std::string_view file, int64_t* count, std::string_view* name);

// True when `file`, named by a record, would start the next file as above.
[[nodiscard]] bool starts_file(const FollowState& state, std::string_view file);

// Takes the reading of one complete record, after follow_file(), and returns
// what to print at once. A figure from 0 to 1 becomes the newest and waits;
// the closing line gives 1.0 at once, unless that was the last report, and
// ends the figures: any that follow are passed over. In a command of several
// files, the closing line of a file that may not be the last ends that
// file's figures only (see above). Anything outside 0 to 1, not-a-number
// included, is no figure.
[[nodiscard]] FollowAction follow_record(FollowState* state, const RecordReading& reading, double* fraction);

// True when `reading` is a figure from 0 to 1, one that follow_record()
// takes as the newest where the state lets a figure count.
[[nodiscard]] bool is_progress_figure(const RecordReading& reading);

// Takes the reading of a record still growing: only a figure counts, as
// above; anything else waits for the record to be complete.
void follow_growing_record(FollowState* state, const RecordReading& reading);

// At the end of the input: returns 0 and sets `fraction` to 1.0 when the
// command's last file has given its closing line and 1.0 is still due, -1
// otherwise.
[[nodiscard]] int take_input_end(FollowState* state, double* fraction);

// The progress report due at the end of an interval: returns 0 and sets
// `fraction` to the newest figure, or -1 when none has come since the last
// report or it equals the figure last reported.
[[nodiscard]] int take_due_figure(FollowState* state, double* fraction);
