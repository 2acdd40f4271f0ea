// SPDX-License-Identifier: MIT
// lame progress: lame 3.100 redraws a panel every 100 frames. Its frame line
// is "\r   100/193    (52%)|    0:00/    0:00|..." (frames done/total, then
// times); the histogram lines below it end in "\x1b[K", and before the next
// panel lame moves the cursor up over them ("\x1b[A" per line, 17 in a VBR
// run). The first panel shows "     0/       ( 0%)|" before the total is
// known, and a run from standard input shows no panel at all.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace lame {


// Frames done over the total from a frame line; "Writing LAME Tag...done" is
// the closing line; lame's errors and warnings as it prints them.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace lame
