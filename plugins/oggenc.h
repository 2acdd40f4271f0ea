// SPDX-License-Identifier: MIT
// oggenc progress: oggenc 1.4.2 rewrites "\r\t[ 19.0%] [ 0m00s remaining] | "
// (a spinner last) many times a second, and ends a file with
// "Done encoding file \"NAME\"". Where it cannot know the length (raw
// standard input) it prints "\r\tEncoding [ 0m00s so far] | " instead.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace oggenc {


// The bracketed percentage; "Done encoding" closes the run; oggenc's
// "ERROR: ", "BUG: " and "WARNING: " lines and their kin.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

// The input in oggenc's "Encoding \"a.wav\" to ", which heads each file
// ("Encoding standard input to " names none), or in its error
// "ERROR: Cannot open input file \"missing.wav\": ...".
[[nodiscard]] std::string_view read_file(std::string_view record);

} // namespace oggenc
