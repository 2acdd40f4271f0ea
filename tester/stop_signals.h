// SPDX-License-Identifier: MIT
// The signals that end the tester: it catches them only while it sleeps
// between polls, so that it can end and reap its children first.
#pragma once

#include <signal.h>

// Blocks and catches SIGTERM, SIGPIPE, and SIGHUP and SIGINT unless they are
// ignored (nohup, a background job). Stores in `sleep_mask` the mask to
// sleep with. Call me before the first fork. Returns 0, or -1 with errno set.
[[nodiscard]] int catch_stop_signals(sigset_t* sleep_mask);

// Waits with the stop signals let in until `deadline_ms` (monotonic_ms()),
// or until `fd` has input or its end waiting (a negative `fd`: the time
// alone). Returns the signal that came, or 0; sets `*ready` when `fd` is.
[[nodiscard]] int wait_unless_stopped(long long deadline_ms, int fd, const sigset_t& sleep_mask, bool* ready);

// Ends the tester as `signal_number` would have ended it at once.
[[noreturn]] void end_by_signal(int signal_number);
