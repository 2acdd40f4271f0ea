// SPDX-License-Identifier: MIT
// Cutting the plugin's output into lines, one shown per poll. Pure: the
// poll loop feeds it what it read and shows what it hands back.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The longest line a poll shows, not counting its line ending.
constexpr size_t LINE_LIMIT = 1023;

// The line being put together from the plugin's output, kept from one poll
// to the next, so that a poll never waits for the rest of a line.
struct PollLineReader {
    std::array<char, LINE_LIMIT + 1> bytes{}; // the line so far, and a CR that may start its ending
    size_t length = 0;
    bool skipping = false; // dropping the rest of a cut line, up to its newline
    bool waited = false;   // the unfinished line was there at the end of the last poll too
    long long taken = 0;   // bytes of output taken in so far, each line's end its place in them
};

// The complete lines a poll dropped behind the one it shows, read in order,
// so that --until-exit judges every report and not only those shown.
struct DroppedReports {
    int progress = 0;
    int warnings = 0;
    int errors = 0;
    int rejected = 0;
    int backwards = 0;           // progress below the dropped report before it
    double first_progress = -1.0; // -1 when no progress was dropped
    double last_progress = -1.0;
    long long last_progress_end = -1; // where the last progress line ended in the output
};

// What one poll takes from the output.
struct PollTake {
    std::array<char, LINE_LIMIT + 3> line{}; // the line, its ending (LF or CR LF) when it has one, NUL
    size_t length = 0;
    bool have_line = false; // a line to show and decode
    bool cut = false;       // it was longer than LINE_LIMIT
    long long line_end = 0; // where it ended in the output
    long dropped = 0;       // bytes this poll dropped: later lines, and the rest of a cut one
    DroppedReports dropped_reports{}; // what the later lines said
};

// Reads one dropped line, which ended at `end` in the output, into `reports`.
void judge_dropped_line(std::string_view line, long long end, DroppedReports* reports);

// Takes `bytes` that arrived for this poll. The first line that ends (or is
// cut) in this poll is the poll's line; the lines after it are dropped and
// counted; an unfinished line is kept for the next poll.
void take_bytes(PollLineReader* reader, std::string_view bytes, PollTake* take);

// At the end of the plugin's output an unfinished line is as complete as it
// will get, and is taken like one that ended.
void take_last_line(PollLineReader* reader, PollTake* take);

// Ends a poll. Returns true when the poll took no line while an unfinished
// one has waited a whole poll: it is shown then, undecoded.
[[nodiscard]] bool finish_poll(PollLineReader* reader, const PollTake& take);

// The unfinished line kept so far.
[[nodiscard]] std::string_view unfinished_line(const PollLineReader& reader);
