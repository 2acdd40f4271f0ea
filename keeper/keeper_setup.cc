// SPDX-License-Identifier: MIT
#include "keeper_setup.h"

#include <kernel_calls.h>
#include <pty_pair.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// Signals that end the run as a cancel does: whoever sends them wants the
// run over, and the keeper must not die before it has ended the run.
constexpr std::array<int, 4> ENDING_SIGNALS = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

[[nodiscard]] int fail(const char* name, const char** call)
{
    *call = name;
    return -1;
}

[[nodiscard]] int set_non_blocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

int set_up_keeper(int first_unused, KeeperRun* run, const char** call)
{
    if (close_descriptors(static_cast<unsigned>(first_unused), ~0U) != 0)
        return fail("close_range", call);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        return fail("prctl", call);
    // Writes to a reader that has gone give EPIPE; the children get SIGPIPE back.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGCHLD, SIG_DFL);
    signal(PARENT_DEATH_SIGNAL, SIG_DFL);
    sigset_t taken;
    sigemptyset(&taken);
    for (const int signal_number : ENDING_SIGNALS)
        sigaddset(&taken, signal_number);
    sigaddset(&taken, SIGCHLD);
    sigaddset(&taken, PARENT_DEATH_SIGNAL);
    if (sigprocmask(SIG_BLOCK, &taken, nullptr) != 0)
        return fail("sigprocmask", call);
    run->signal_fd = signalfd(-1, &taken, SFD_NONBLOCK | SFD_CLOEXEC);
    if (run->signal_fd < 0)
        return fail("signalfd", call);
    if (open_ready_set(&run->ready) != 0)
        return fail("epoll_create1", call);
    return prctl(PR_SET_PDEATHSIG, PARENT_DEATH_SIGNAL) != 0 ? fail("prctl", call) : 0;
}

int open_follow_channels(unsigned short columns, unsigned short rows, bool given_stdout, KeeperRun* run,
                         ChildStreams* streams, const char** call)
{
    PtyPair terminal;
    ProcessError error;
    if (open_pty_pair(BSD_PTY_DIR, WindowSize{rows, columns}, &terminal, &error) != 0)
        return fail("openpty", call);
    run->terminal_fd = terminal.master;
    streams->encoder_errors = terminal.slave;
    streams->encoder_output = given_stdout ? STDOUT_FILENO : terminal.slave;
    std::array<int, 2> input{-1, -1};
    if (pipe2(input.data(), O_CLOEXEC) != 0)
        return fail("pipe2", call);
    run->plugin_input_fd = input[1];
    streams->plugin_input = input[0];
    std::array<int, 2> output{-1, -1};
    if (pipe2(output.data(), O_CLOEXEC) != 0)
        return fail("pipe2", call);
    run->plugin_output_fd = output[0];
    streams->plugin_output = output[1];
    for (const int fd : {run->terminal_fd, run->plugin_input_fd, run->plugin_output_fd}) {
        if (set_non_blocking(fd) != 0)
            return fail("fcntl", call);
    }
    streams->encoder_input = STDIN_FILENO;
    // What the plugin prints beside its reports would reach the host's
    // terminal, which the kit leaves alone: the keeper's are /dev/null.
    streams->plugin_errors = STDERR_FILENO;
    return 0;
}

void drop_child_ends(ChildStreams* streams)
{
    if (streams->encoder_errors == streams->encoder_output)
        streams->encoder_errors = -1; // one terminal, closed once
    for (int* fd : {&streams->encoder_output, &streams->encoder_errors, &streams->plugin_input,
                    &streams->plugin_output}) {
        if (*fd > STDERR_FILENO)
            close(*fd);
        *fd = -1;
    }
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0)
        return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        dup2(null_fd, fd);
    close(null_fd);
}
