// SPDX-License-Identifier: MIT
// The signals that end the tester: it catches them only while it sleeps
// between polls, so that it can end and reap its children first.
#pragma once

#include <signal.h>

// Blocks and catches SIGTERM, SIGPIPE, and SIGHUP and SIGINT unless they are
// ignored (nohup, a background job). Stores in `sleep_mask` the mask to
// sleep with. Call me before the first fork. Returns 0, or -1 with errno set.
[[nodiscard]] int catch_stop_signals(sigset_t* sleep_mask);

// Sleeps `milliseconds` with the stop signals let in. Returns the signal
// that came, or 0 when the time ran out.
[[nodiscard]] int sleep_unless_stopped(long milliseconds, const sigset_t& sleep_mask);

// Ends the tester as `signal_number` would have ended it at once.
[[noreturn]] void end_by_signal(int signal_number);
