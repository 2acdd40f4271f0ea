// SPDX-License-Identifier: MIT
// The tester's command line: options, then the program command and the
// plugin command, always the last two arguments.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

struct TesterOptions {
    bool help = false;        // --help: say how to use the tester, start nothing
    bool report_pipe = false; // --pipe: the plugin writes its reports to a pipe
    bool until_exit = false;  // --until-exit: end with the run, print a summary
    long long limit_ms = -1;  // --limit SECONDS: end the run after this long; -1 for none
    const char* limit = nullptr; // the SECONDS as given
    const char* program = nullptr;
    const char* plugin = nullptr;
};

// Reads the arguments after the program name. Returns 0, or -1 when there
// are fewer than two, an argument before the last two is no option, or the
// time of --limit is missing or no number of seconds above 0. --help alone,
// or among the options, asks for the help and nothing else.
[[nodiscard]] int read_options(std::span<char* const> args, TesterOptions* options);

// Reads a number of seconds above 0, in digits with an optional point and
// decimals, as milliseconds (rounded down; at least one). Returns 0, or -1.
[[nodiscard]] int read_seconds(std::string_view text, long long* milliseconds);

// Prints the help, the command line and its options, on `stream`.
void print_help(FILE* stream);
