// SPDX-License-Identifier: MIT
// From records to report lines: a plugin's parser reads each complete
// record, with its colour escapes removed, and the what-to-report state says
// which line, if any, it gives. Pure, so that tests feed it literal records.
#pragma once

#include "follow.h"
#include "plugin_core.h"
#include "report_output.h"

#include <span>
#include <string_view>

struct Reporter {
    RecordParser parse_record;
    FileReader read_file; // nullptr when the encoder takes one input
    std::string_view spinner; // its characters, "" when the encoder turns none
    PluginArguments arguments;
    FollowState follow;
    bool figure_only = false; // the last complete record read gave a figure, named no file, and gave no line
};

// A Reporter for `parser`, `read_file` and the encoder's `spinner` with the
// command line's `arguments`.
[[nodiscard]] Reporter reporter_for(RecordParser parser, FileReader read_file, const PluginArguments& arguments,
                                    std::string_view spinner = {});

// One record gives at most two lines at once: the start of a file, and the
// report of the record itself.
constexpr size_t RECORD_LINES_BYTES = 2 * WRITTEN_LINE_BYTES;

// The lines that one complete record gives at once: the start of a file it
// names, "[F 2 3 \"b.wav\"]", then the closing line's progress, or a
// warning or an error. Empty when it gives none now; a figure waits for
// report_due_figure(), and a total the encoder announces is kept in the
// reporter's arguments for the records that follow.
[[nodiscard]] std::string_view report_record(Reporter* reporter, std::string_view record,
                                             std::span<char, RECORD_LINES_BYTES> lines);

// Reads `record`, complete, where it can give only a figure or nothing: a
// record that differs only in its digits from the one before, which gave
// only a figure (see RecordParser). Its figure becomes the newest. Returns
// true when it held a progress figure (is_progress_figure()).
[[nodiscard]] bool follow_figure_record(Reporter* reporter, std::string_view record);

// Shows the parser `record`, whose end has not yet arrived: a figure in it
// becomes the newest. Prints nothing.
void follow_growing(Reporter* reporter, std::string_view record);

// The line that the end of the input gives: 1.0 when the command's last
// file has closed and it is still due; empty otherwise.
[[nodiscard]] std::string_view report_input_end(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line);

// The progress line for the newest figure, when one has come since the last
// report and differs from it; empty otherwise.
[[nodiscard]] std::string_view report_due_figure(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line);
