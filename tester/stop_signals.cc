// SPDX-License-Identifier: MIT
#include "stop_signals.h"

#include <monotonic_clock.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

constexpr std::array<int, 4> STOP_SIGNALS = {SIGTERM, SIGPIPE, SIGHUP, SIGINT};
// A user who started the tester with these ignored wants it to outlive
// the terminal, or it runs in the background and Ctrl-C is not for it.
constexpr std::array<int, 2> SIGNALS_KEPT_IGNORED = {SIGHUP, SIGINT};

// The one signal caught; the handler can do nothing else safely.
volatile sig_atomic_t caught_signal = 0;

void note_signal(int signal_number)
{
    caught_signal = signal_number;
}

[[nodiscard]] bool kept_ignored(int signal_number)
{
    for (const int kept : SIGNALS_KEPT_IGNORED) {
        struct sigaction current {};
        if (kept == signal_number && sigaction(signal_number, nullptr, &current) == 0 &&
            current.sa_handler == SIG_IGN)
            return true;
    }
    return false;
}

} // namespace

int catch_stop_signals(sigset_t* sleep_mask)
{
    sigset_t blocked;
    sigemptyset(&blocked);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigfillset(&action.sa_mask);
    for (const int signal_number : STOP_SIGNALS) {
        if (kept_ignored(signal_number))
            continue;
        if (sigaction(signal_number, &action, nullptr) != 0)
            return -1;
        sigaddset(&blocked, signal_number);
    }
    return sigprocmask(SIG_BLOCK, &blocked, sleep_mask);
}

int wait_unless_stopped(long long deadline_ms, int fd, const sigset_t& sleep_mask, bool* ready)
{
    *ready = false;
    for (long long left = deadline_ms - monotonic_ms(); left > 0 && caught_signal == 0 && !*ready;
         left = deadline_ms - monotonic_ms()) {
        const timespec timeout{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1'000'000};
        pollfd input{fd, POLLIN, 0};
        // Lets the signals in only while it waits, so none comes between a
        // look at caught_signal and the wait.
        *ready = ppoll(&input, 1, &timeout, &sleep_mask) > 0;
    }
    return caught_signal;
}

void end_by_signal(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(128 + signal_number); // not reached for a signal whose default ends a process
}
