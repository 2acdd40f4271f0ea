// SPDX-License-Identifier: MIT
// opusenc progress: about once a second opusenc 0.2 clears its line ("\r",
// blanks, "\r") and prints "[/] 18% 00:00:56.08 56.1x realtime, 89.71 kbit/s"
// (a spinner in the brackets), in one write, and leaves it unended until the
// next; it ends with "Encoding complete". Where the length is unknown (raw
// standard input) the percentage is left out: "[|] 00:00:00.00 ...". A
// failed write clears the line and prints "Encoding aborted: write failed".
// opusdec prints the same spinner with the time decoded alone, "[|] 00:00:05",
// about once per second of audio, and no share of the whole: it knows no
// total. It ends with "Decoding complete.".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace opusenc {


// The percentage after the spinner; "Encoding complete" and opusdec's
// "Decoding complete" close the run; opusenc's "Error: ", "Warning: " and
// perror-style "NAME: No such file or directory" lines, and their kin.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace opusenc
