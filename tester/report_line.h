// SPDX-License-Identifier: MIT
// The report line: how a plugin tells its host how an encoding run goes.
//
//   [P 0.42]            progress, a fraction from 0 to 1, message optional
//   [W "disk nearly full"]   warning, message required
//   [E "cannot open input"]  error, message required
//
// Inside a message a backslash makes the next character literal.
#pragma once

#include <span>

constexpr int PLUGIN_MSG_PARSE_ERR = -1;
constexpr int PLUGIN_MSG_PROGRESS = 0;
constexpr int PLUGIN_MSG_WARNING = 1;
constexpr int PLUGIN_MSG_ERROR = 2;

// Reads one NUL-terminated report line. Sets `progress` (-1 when the line
// gives none) and `message` (empty when it gives none; cut to fit, never
// written past its size) and returns a PLUGIN_MSG_ code. A rejected line
// returns PLUGIN_MSG_PARSE_ERR, most of them after a diagnostic on stderr.
[[nodiscard]] int parse_report(const char* line, double* progress, std::span<char> message);
