// SPDX-License-Identifier: MIT
// The tester's reading of a report line: libvantrel's reader, whose
// rejections the tester shows as its numbered diagnostics.
//
//   [P 0.42]                 progress, a fraction from 0 to 1, message optional
//   [W "disk nearly full"]   warning, message required
//   [E "cannot open input"]  error, message required
//   [F 2 3 "b.wav"]          the encoder starts its input 2 of 3, named so
#pragma once

#include <vantrel.h>

#include <span>

// The results the tester names in its output.
constexpr int PLUGIN_MSG_PARSE_ERR = VANTREL_REJECTED;
constexpr int PLUGIN_MSG_PROGRESS = VANTREL_PROGRESS;
constexpr int PLUGIN_MSG_WARNING = VANTREL_WARNING;
constexpr int PLUGIN_MSG_ERROR = VANTREL_ERROR;
constexpr int PLUGIN_MSG_FILE = VANTREL_FILE;

// Reads one NUL-terminated report line. Sets `progress` (-1 when the line
// gives none) and `message` (empty when it gives none; cut to fit, never
// written past its size) and returns a PLUGIN_MSG_ code. A rejected line
// returns PLUGIN_MSG_PARSE_ERR, most of them after a diagnostic on stderr.
[[nodiscard]] int parse_report(const char* line, double* progress, std::span<char> message);
