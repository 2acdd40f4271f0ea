// SPDX-License-Identifier: MIT
// Starting the tester's two children: the plugin, reading pseudo-terminal
// pair A and writing its reports to pair B (or a pipe), and the program,
// writing to a terminal of its own, whose output the tester passes on into
// pair A.
#pragma once

#include "child_process.h"
#include "program_relay.h"
#include <keeper_link.h>

// The tester's children, as their keeper tells of them, the descriptor
// their reports arrive on, which is non-blocking, and the relay from the
// program to the plugin: the only descriptors the tester keeps beside the
// keeper's socket.
struct Pipeline {
    Child program;
    Child plugin;
    int report_fd = -1;
    ProgramRelay relay;
    KeeperLink keeper;
    bool keeper_ended = false; // both children and all they started are gone
};

// Prints "Error : TEXT" on standard error, or "Error : TEXT (REASON)" when
// `reason` is given.
void print_error(const char* text, const char* reason = nullptr);

// Builds { "/bin/bash", "-c", command, nullptr } on the heap, kept for the
// life of the process. Returns nullptr, after print_error, when memory runs out.
[[nodiscard]] char** make_shell_argv(const char* command);

// Starts the plugin, then the program, each with only its standard streams,
// the program's output left for pass_on_output to carry into the plugin,
// under a keeper that ends all that is left of them when the tester ends.
// With `report_pipe` the plugin writes its reports to a pipe, as most hosts
// read them, instead of a terminal. Returns 0 once both are started, or -1
// after print_error, with every descriptor closed and a plugin already
// started ended and reaped. A child whose exec fails ends with status 127
// after its message on standard error; that is no failure here.
[[nodiscard]] int start_pipeline(char** program_argv, char** plugin_argv, bool report_pipe, Pipeline* pipeline);
