// SPDX-License-Identifier: MIT
// twolame progress: twolame 0.4.0 prints "\rEncoding frame: 3/192 (1%)"
// every 4 frames, some 45 kB a second, and ends with "Encoding Finished.".
// It prints its own total, so the plugin needs none; from raw standard
// input it knows none and prints "\rEncoding frame: 3" alone. A failed
// write comes right after the last frame line, on the same line:
// "Encoding frame: 331/1149 (28%)error while writing to output file: ...".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace twolame {


// Frames done over the total; "Encoding Finished." closes the run; twolame's
// and libtwolame's error and warning lines, and the reason twolame indents
// on the line after "Failed to open input file (NAME):"; an error after a
// frame line's "%)" is the error alone.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace twolame
