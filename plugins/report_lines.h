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
    PluginArguments arguments;
    FollowState follow;
};

// The line that one complete record gives at once: the closing line's
// progress, or a warning or an error. Empty when it gives none now; a
// figure waits for report_due_figure(), and a total the encoder announces
// is kept in the reporter's arguments for the records that follow.
[[nodiscard]] std::string_view report_record(Reporter* reporter, std::string_view record,
                                             std::span<char, WRITTEN_LINE_BYTES> line);

// Shows the parser `record`, whose end has not yet arrived: a figure in it
// becomes the newest. Prints nothing.
void follow_growing(Reporter* reporter, std::string_view record);

// The progress line for the newest figure, when one has come since the last
// report and differs from it; empty otherwise.
[[nodiscard]] std::string_view report_due_figure(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line);
