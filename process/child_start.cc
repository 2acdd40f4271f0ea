// SPDX-License-Identifier: MIT
// The child is started with vfork: until its exec it runs in the parent's
// memory while the parent's thread waits, so that neither copies the
// parent's page tables nor takes a page fault for each page the other
// writes afterwards. It may find any lock another thread of the parent held
// taken, so it makes only async-signal-safe calls, and tells the parent what
// failed through a pipe that its exec closes (a sanitizer that makes the
// vfork a fork changes nothing of that).
#include "child_process.h"

#include "eintr.h"
#include "kernel_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// The steps a child can fail at, as the parent names them.
enum ChildCall : int {
    CALL_FCNTL,
    CALL_DUP2,
    CALL_CLOSE_RANGE,
    CALL_SETPGID,
    CALL_PRCTL,
    CALL_SIGPROCMASK,
    CALL_CHDIR,
    CALL_EXECVP
};
constexpr std::array<const char*, 8> CHILD_CALL_NAMES = {"fcntl", "dup2",        "close_range", "setpgid",
                                                         "prctl", "sigprocmask", "chdir",       "execvp"};

struct ChildReport {
    int call = 0;
    int errnum = 0;
};

constexpr int FIRST_FREE_FD = STDERR_FILENO + 1;

[[noreturn]] void fail_in_child(int report_fd, ChildCall call, int errnum)
{
    const ChildReport report{call, errnum};
    // A pipe takes a write this small whole; if the parent is gone, so is the reader.
    [[maybe_unused]] const ssize_t written =
        retry_on_eintr([&] { return write(report_fd, &report, sizeof report); });
    _exit(EXEC_FAILED_STATUS);
}

// Copies `fd` to a number above the standard streams, so that setting one
// stream cannot overwrite the source of another.
[[nodiscard]] int lift_above_streams(int fd)
{
    return fcntl(fd, F_DUPFD_CLOEXEC, FIRST_FREE_FD);
}

// Makes the setup's three descriptors the child's standard streams. A source
// among them is lifted first: setting one stream could overwrite it, and
// dup2 onto itself would leave it close-on-exec.
void set_standard_streams(const ChildSetup& setup, int report_fd)
{
    std::array<int, 3> sources = {setup.input, setup.output, setup.error_output};
    for (int& source : sources) {
        if (source < FIRST_FREE_FD)
            source = lift_above_streams(source);
        if (source < 0)
            fail_in_child(report_fd, CALL_FCNTL, errno);
    }
    for (size_t stream = 0; stream < sources.size(); ++stream) {
        const int target = static_cast<int>(stream);
        if (retry_on_eintr([&] { return dup2(sources[stream], target); }) < 0)
            fail_in_child(report_fd, CALL_DUP2, errno);
    }
}

// Closes every descriptor above the standard streams but the report pipe,
// which the exec closes itself.
void close_other_descriptors(int report_fd)
{
    const auto report = static_cast<unsigned>(report_fd);
    if (report > FIRST_FREE_FD && close_descriptors(FIRST_FREE_FD, report - 1) != 0)
        fail_in_child(report_fd, CALL_CLOSE_RANGE, errno);
    if (close_descriptors(report + 1, ~0U) != 0)
        fail_in_child(report_fd, CALL_CLOSE_RANGE, errno);
}

// A handler of the parent's would run in the child until the exec, and an
// ignored SIGPIPE or SIGINT would outlive it: a plugin that ignores SIGPIPE
// goes on writing to a reader that has gone, and one that ignores SIGINT
// survives Ctrl-C.
void reset_signal_dispositions()
{
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction current {};
        // The C library keeps a few signals for itself and refuses them.
        if (signal_number == SIGKILL || signal_number == SIGSTOP || sigaction(signal_number, nullptr, &current) != 0)
            continue;
        const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                             (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (handled || signal_number == SIGPIPE || signal_number == SIGINT) {
            struct sigaction default_action {};
            default_action.sa_handler = SIG_DFL;
            sigaction(signal_number, &default_action, nullptr);
        }
    }
}

// Asks for `death_signal` when the parent's starting thread ends; a parent
// that has ended already would never send it, so the child ends at once.
void follow_parent(int death_signal, pid_t parent, int report_fd)
{
    if (prctl(PR_SET_PDEATHSIG, death_signal) != 0)
        fail_in_child(report_fd, CALL_PRCTL, errno);
    if (getppid() != parent)
        fail_in_child(report_fd, CALL_PRCTL, ESRCH);
}

// In a frame of its own, below all of the parent's: what the child writes
// there is nothing the parent reads when it goes on.
[[noreturn]] [[gnu::noinline]] void run_child(const ChildSetup& setup, pid_t parent, int report_fd)
{
    // A report pipe among the standard streams would be closed by them.
    if (report_fd < FIRST_FREE_FD) {
        const int lifted = lift_above_streams(report_fd);
        if (lifted < 0)
            fail_in_child(report_fd, CALL_FCNTL, errno);
        report_fd = lifted;
    }
    set_standard_streams(setup, report_fd);
    close_other_descriptors(report_fd);
    reset_signal_dispositions();
    if (setup.own_process_group && setpgid(0, 0) != 0)
        fail_in_child(report_fd, CALL_SETPGID, errno);
    if (setup.death_signal != 0)
        follow_parent(setup.death_signal, parent, report_fd);
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        fail_in_child(report_fd, CALL_SIGPROCMASK, errno);
    if (setup.dir != nullptr && chdir(setup.dir) != 0)
        fail_in_child(report_fd, CALL_CHDIR, errno);
    // The program is looked up on the caller's PATH, whatever `envp` says.
    if (setup.envp != nullptr)
        execvpe(setup.argv[0], setup.argv, setup.envp);
    else
        execvp(setup.argv[0], setup.argv);
    fail_in_child(report_fd, CALL_EXECVP, errno);
}

// Reads what the child reported before its exec: nothing when the exec
// succeeded, since the exec closes the pipe.
[[nodiscard]] int read_child_report(int report_fd, ChildFailure* failure, ProcessError* error)
{
    ChildReport report;
    const ssize_t got = retry_on_eintr([&] { return read(report_fd, &report, sizeof report); });
    *failure = ChildFailure{};
    if (got < 0) {
        set_process_error(error, "read", errno);
        return -1;
    }
    if (got == static_cast<ssize_t>(sizeof report) && report.call >= 0 &&
        static_cast<size_t>(report.call) < CHILD_CALL_NAMES.size()) {
        failure->call = CHILD_CALL_NAMES[static_cast<size_t>(report.call)];
        failure->errnum = report.errnum;
    }
    return 0;
}

// Forks with every signal blocked, so that no handler of the parent's runs in
// the child before it has reset them (it would run on the parent's memory);
// the parent's mask is restored at once.
[[nodiscard]] pid_t fork_blocked(const ChildSetup& setup, int report_fd, ProcessError* error)
{
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    const int blocked = pthread_sigmask(SIG_SETMASK, &all, &saved);
    if (blocked != 0) {
        set_process_error(error, "pthread_sigmask", blocked);
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = vfork();
    if (pid == 0)
        run_child(setup, parent, report_fd);
    const int fork_errno = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0)
        set_process_error(error, "fork", fork_errno);
    return pid;
}

} // namespace

int start_child(const ChildSetup& setup, Child* child, ChildFailure* failure, ProcessError* error)
{
    std::array<int, 2> report{-1, -1};
    if (pipe2(report.data(), O_CLOEXEC) != 0) {
        set_process_error(error, "pipe2", errno);
        return -1;
    }
    const pid_t pid = fork_blocked(setup, report[1], error);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    *child = Child{pid, setup.own_process_group, false, 0};
    const int result = read_child_report(report[0], failure, error);
    close(report[0]);
    if (result != 0) {
        // Not knowing whether it runs its program, nobody could own it.
        kill(pid, SIGKILL);
        [[maybe_unused]] const pid_t reaped = retry_on_eintr([pid] { return waitpid(pid, nullptr, 0); });
        *child = Child{};
    }
    return result;
}
