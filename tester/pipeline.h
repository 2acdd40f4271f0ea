// SPDX-License-Identifier: MIT
// Starting the tester's two children: the plugin, reading the program's
// output from pseudo-terminal pair A and writing its reports to pair B, and
// the program, writing to pair A.
#pragma once

#include <sys/types.h>

// Prints "Error : TEXT" on standard error.
void print_error(const char* text);

// Builds { "/bin/bash", "-c", command, nullptr } on the heap, kept for the
// life of the process. Returns nullptr, after print_error, when memory runs out.
[[nodiscard]] char** make_shell_argv(const char* command);

// Forks the plugin, then the program, joined by two pseudo-terminal pairs;
// stores both process ids and the descriptor the plugin's reports arrive on.
// Returns 0 once both are forked, or -1 after print_error. Whether an exec
// succeeds is not seen here: a child whose exec fails ends with status 127.
[[nodiscard]] int start_pipeline(char** program_argv, char** plugin_argv, pid_t* program_pid,
                                 pid_t* plugin_pid, int* report_fd);
