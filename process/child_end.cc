// SPDX-License-Identifier: MIT
#include "child_process.h"

#include "eintr.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

namespace {

// How often end_children looks whether the children have ended.
constexpr long END_CHECK_NS = 10'000'000;

[[nodiscard]] long long now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Signals the child, or the whole group it leads. One that has just ended
// (or whose group has emptied) is no failure.
[[nodiscard]] int signal_child(const Child& child, int signal_number, ProcessError* error)
{
    // A negative pid makes kill address the process group: a leader with pid 500 is signalled as
    // -500.
    const pid_t target = child.leads_group ? -child.pid : child.pid;
    if (kill(target, signal_number) != 0 && errno != ESRCH) {
        set_process_error(error, "kill", errno);
        return -1;
    }
    return 0;
}

// Reaps every child that has ended; true when none is left running.
[[nodiscard]] bool all_reaped(std::span<Child> children, ProcessError* error, int* result)
{
    bool all = true;
    for (Child& child : children) {
        // A failed wait leaves the child unreaped, so the pass goes on to the others and reports
        // not all ended; `result` is only ever set to -1, so an earlier failure survives later
        // passes.
        if (!child.reaped && reap_if_exited(&child, error) != 0)
            *result = -1;
        all = all && child.reaped;
    }
    return all;
}

[[nodiscard]] int reap_waiting(Child* child, ProcessError* error)
{
    const pid_t pid = child->pid;
    int status = 0;
    if (retry_on_eintr([pid, &status] { return waitpid(pid, &status, 0); }) != pid) {
        set_process_error(error, "waitpid", errno);
        return -1;
    }
    child->reaped = true;
    child->status = status;
    return 0;
}

} // namespace

// Returns 0 for a child that still runs as well, since waitpid with WNOHANG then gives 0; callers
// tell the two apart by `reaped`.
int reap_if_exited(Child* child, ProcessError* error)
{
    if (child->reaped)
        return 0;
    const pid_t pid = child->pid;
    int status = 0;
    const pid_t got = retry_on_eintr([pid, &status] { return waitpid(pid, &status, WNOHANG); });
    if (got < 0) {
        set_process_error(error, "waitpid", errno);
        return -1;
    }
    if (got == pid) {
        child->reaped = true;
        child->status = status;
    }
    return 0;
}

int signal_children(std::span<Child> children, int signal_number, ProcessError* error)
{
    int result = 0;
    for (const Child& child : children) {
        // Once reaped, a pid may be given to another process, so it must not be signalled again.
        if (!child.reaped && signal_child(child, signal_number, error) != 0)
            result = -1;
    }
    return result;
}

// Running out of time is no failure: callers look at `reaped` for who is left. The children are
// checked before the clock, so 0 milliseconds still makes one pass.
int reap_within(std::span<Child> children, int milliseconds, ProcessError* error)
{
    int result = 0;
    const long long deadline = now_ms() + milliseconds;
    while (!all_reaped(children, error, &result) && now_ms() < deadline) {
        const timespec step{0, END_CHECK_NS};
        nanosleep(&step, nullptr);
    }
    return result;
}

// SIGTERM first, then one grace period shared by all children, then SIGKILL for those not yet
// reaped. A failed step is remembered in the result, but the later steps still run.
int end_children(std::span<Child> children, ProcessError* error)
{
    int result = signal_children(children, SIGTERM, error);
    if (reap_within(children, END_GRACE_MS, error) != 0)
        result = -1;
    if (signal_children(children, SIGKILL, error) != 0)
        result = -1;
    for (Child& child : children) {
        // This wait blocks without a deadline, so it comes only after SIGKILL.
        if (!child.reaped && reap_waiting(&child, error) != 0)
            result = -1;
    }
    return result;
}
