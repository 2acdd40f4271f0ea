// SPDX-License-Identifier: MIT
// The tester's poll loop: every 0.475 s one line of plugin output, echoed,
// decoded and shown.
#pragma once

#include <span>

// Takes one line from `report_fd` if any output is waiting, echoes it on
// standard error and returns what parse_report makes of it, filling
// `progress` and `message`. Returns PLUGIN_MSG_PARSE_ERR, leaving both alone,
// when nothing is waiting or no line can be read. Never blocks on an empty
// descriptor; waits for the rest of a line that has begun.
[[nodiscard]] int poll_report(int report_fd, double* progress, std::span<char> message);

// Prints the decoded report for a result of poll_report.
void print_report(int result, double progress, const char* message);

// Polls `report_fd` for ever.
[[noreturn]] void run_poll_loop(int report_fd);
