// SPDX-License-Identifier: MIT
// The tester's command line: options, then the program command and the
// plugin command, always the last two arguments.
#pragma once

#include <span>

struct TesterOptions {
    bool report_pipe = false; // --pipe: the plugin writes its reports to a pipe
    bool until_exit = false;  // --until-exit: end with the run, print a summary
    const char* program = nullptr;
    const char* plugin = nullptr;
};

// Reads the arguments after the program name. Returns 0, or -1 when there
// are fewer than two or an argument before the last two is no option.
[[nodiscard]] int read_options(std::span<char* const> args, TesterOptions* options);
