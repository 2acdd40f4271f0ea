// SPDX-License-Identifier: MIT
// opusenc progress: opusenc 0.2 prints about once a second
// "\r[/] 18% 00:00:56.08 56.1x realtime, 89.71 kbit/s" (a spinner in the
// brackets), then in a separate write "\r" and blanks to clear it, and ends
// with "Encoding complete". Where the length is unknown (raw standard input)
// the percentage is left out: "[|] 00:00:00.00 ...".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace opusenc {

// opusenc prints about once a second.
constexpr useconds_t INTERVAL_US = 500000;

// The percentage after the spinner; "Encoding complete" closes the run;
// opusenc's "Error: ", "Warning: " and perror-style "NAME: No such file or
// directory" lines.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace opusenc
