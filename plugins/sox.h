// SPDX-License-Identifier: MIT
// SoX progress: with -S, sox heads each input with its details ("Input File
// : 'a.wav'", "Duration : 00:05:00.00 = ..."), then rewrites one status line
// in place about ten times a second, "\rIn:17.2% 00:00:20.62 [00:01:39.38]
// Out:909k [ =====|===== ] Clip:0": the figure after "In:" is the share of
// the input read. The run ends with "Done." (whether or not the effects let
// it read all of the input: "trim 0 60" ends at "In:20.0%"), or "Aborted."
// after Ctrl-C. sox prints its errors as "sox FAIL ..." and its warnings as
// "sox WARN ...", glued to the status line when they come in mid-run.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace sox {

// Reads one record of sox output: the figure between "In:" and "%" from 0
// to 100; "Done." closes the run; "sox FAIL" and "sox WARN" lines, and
// "Aborted.", as errors and warnings.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace sox
