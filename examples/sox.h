// SPDX-License-Identifier: MIT
// SoX progress: with -S, sox rewrites one status line in place several times
// a second, "\rIn:17.2% 00:00:20.62 [00:01:39.38] Out:909k [ ...] Clip:0",
// ending with "In:100%". The figure after "In:" is the share of the input read.
// sox prints its errors as "sox FAIL ..." and its warnings as "sox WARN ...".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace sox {

// sox rewrites its status line several times a second.
constexpr useconds_t INTERVAL_US = 500000;

// Reads one record of sox output: the figure between "In:" and "%" from 0
// to 100, and "sox FAIL" and "sox WARN" lines as errors and warnings.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace sox
