// SPDX-License-Identifier: MIT
// Starting child processes. Each child gets exactly the
// three standard streams it is given, a clean signal state, and optionally a
// process group of its own and a signal for the death of its parent.
// Nothing here keeps state of its own, so many threads may run children at once.
#pragma once

#include "process_error.h"

#include <sys/types.h>

#include <span>

// What to start and how.
struct ChildSetup {
    char* const* argv = nullptr;   // argv[0] is looked up on PATH (execvp)
    int input = -1;                // becomes the child's standard input
    int output = -1;               // its standard output
    int error_output = -1;         // its standard error
    bool own_process_group = false; // lead a new group, so that one kill reaches all it starts
    int death_signal = 0;          // sent to the child when the thread that started it ends; 0 for none
    char* const* envp = nullptr;   // its environment; nullptr for the caller's
    const char* dir = nullptr;     // the folder it runs in; nullptr for the caller's
};

// A started child, as the parent follows it.
struct Child {
    pid_t pid = -1;
    bool leads_group = false; // ended through its group
    bool reaped = false;
    int status = 0; // as waitpid gave it, once reaped
};

// Why a child that was forked did not reach its program: the step that
// failed ("execvp", "dup2", ...) and the system's error number. `call` is
// nullptr when the exec succeeded.
struct ChildFailure {
    const char* call = nullptr;
    int errnum = 0;
};

// The status of a child that could not run its program.
constexpr int EXEC_FAILED_STATUS = 127;

// Forks and execs `setup`. Returns 0 once the child has either reached its
// program or ended with EXEC_FAILED_STATUS, saying which in `failure`; -1 with
// `error` filled when no child could be forked. Every other descriptor of the
// caller stays out of the child; no handler of the caller's runs in it, no
// signal is blocked, and SIGPIPE and SIGINT are at their defaults (another
// signal the caller ignores stays ignored, as exec keeps it).
[[nodiscard]] int start_child(const ChildSetup& setup, Child* child, ChildFailure* failure, ProcessError* error);
