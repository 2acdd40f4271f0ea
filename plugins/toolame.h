// SPDX-License-Identifier: MIT
// TooLAME progress: TooLAME prints a frame counter "[%4u]\r" every tenth
// frame and never the number of frames to come, so the host passes that total
// on the command line and the plugin reports the counter divided by it. The
// run ends with "Hit end of audio data" and a summary.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace toolame {


// Reads the total frame count from the second argument as "%d" reads it;
// the first is not used. Returns 0 and sets `arguments->total`, or -1 and
// sets `error` to why the command line is bad, naming the plugin's usage.
[[nodiscard]] int read_arguments(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                                 std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error);

// Reads one record of TooLAME output: a complete bracketed counter, the last
// in the record, gives the counter over the total when it is not above it;
// "Hit end of audio data" closes the run; a line that starts with "ERROR" or
// "Could not" is passed on as an error.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace toolame
