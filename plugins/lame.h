// SPDX-License-Identifier: MIT
// lame progress: lame 3.100 redraws a panel every 100 frames. Its frame line
// is "\r   100/193    (52%)|    0:00/    0:00|..." (frames done/total, then
// times); the histogram lines below it end in "\x1b[K", and before the next
// panel lame moves the cursor up over them ("\x1b[A" per line, 17 in a VBR
// run). The first panel shows "     0/       ( 0%)|" before the total is
// known, and a run from standard input shows no panel at all. A failed
// write ends the panel with "Error writing mp3 output " right after its last
// "\x1b[K", on the same line. Decoding (--decode) prints one record a frame,
// "\rFrame#     2/767    128 kbps  LMSR           " and backspaces, and
// no closing line: its last record is "Frame#   767/767".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace lame {


// Frames done over the total from a frame line or a decoded frame's record;
// "Writing LAME Tag...done" is the closing line; lame's errors and warnings
// as it prints them, a failed write also where it follows the panel.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace lame
