// SPDX-License-Identifier: MIT
// vantrel_run_start: the encoder on a terminal of its own, the plugin
// reading what the library passes on of it, both watched through one
// descriptor.
#include "run.h"

#include <kernel_calls.h>
#include <pty_pair.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

// flac 1.3.0 dies on a terminal without columns; this is what a console has.
constexpr unsigned short DEFAULT_COLUMNS = 80;
constexpr unsigned short DEFAULT_ROWS = 24;
// A child whose host dies goes with it, whatever it was doing.
constexpr int DEATH_SIGNAL = SIGKILL;
// Without process descriptors the run looks for its children's end this
// often: soon enough for a host, rare enough to cost nothing.
constexpr long CHILD_POLL_MS = 20;

// The ends the children get; closed in the library once both have started.
struct ChildEnds {
    PtyPair terminal{};
    int plugin_input = -1;  // a socket: writing to it never raises SIGPIPE
    int plugin_output = -1;
    int null_input = -1;
};

void close_child_ends(ChildEnds* ends)
{
    close_fd(&ends->terminal.slave);
    close_fd(&ends->plugin_input);
    close_fd(&ends->plugin_output);
    close_fd(&ends->null_input);
}

[[nodiscard]] int set_non_blocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

[[nodiscard]] int open_channels(const vantrel_run_options& options, vantrel_run* run, ChildEnds* ends)
{
    const WindowSize size{options.rows != 0 ? options.rows : DEFAULT_ROWS,
                          options.columns != 0 ? options.columns : DEFAULT_COLUMNS};
    ProcessError error;
    if (open_pty_pair(BSD_PTY_DIR, size, &ends->terminal, &error) != 0)
        return -1;
    run->terminal_fd = ends->terminal.master;
    std::array<int, 2> input{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input.data()) != 0)
        return -1;
    run->plugin_input_fd = input[0];
    ends->plugin_input = input[1];
    std::array<int, 2> output{-1, -1};
    if (pipe2(output.data(), O_CLOEXEC) != 0)
        return -1;
    run->plugin_output_fd = output[0];
    ends->plugin_output = output[1];
    ends->null_input = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (ends->null_input < 0)
        return -1;
    if (set_non_blocking(run->terminal_fd) != 0 || set_non_blocking(run->plugin_input_fd) != 0 ||
        set_non_blocking(run->plugin_output_fd) != 0)
        return -1;
    return 0;
}

// Starts one child; -1 with errno set also when it could not run its program.
[[nodiscard]] int start(const char* const* argv, int input, int output, int error_output, Child* child)
{
    const ChildSetup setup{const_cast<char* const*>(argv), input, output, error_output, true, DEATH_SIGNAL};
    ChildFailure failure;
    ProcessError error;
    if (start_child(setup, child, &failure, &error) != 0)
        return -1;
    if (failure.call == nullptr)
        return 0;
    ProcessError ignored;
    [[maybe_unused]] const int ended = end_children(std::span<Child>(child, 1), &ignored);
    errno = failure.errnum;
    return -1;
}

[[nodiscard]] int start_children(const vantrel_run_options& options, vantrel_run* run, ChildEnds* ends)
{
    // What the plugin prints beside its reports would reach the host's
    // terminal, which the library leaves alone.
    if (start(options.plugin_argv, ends->plugin_input, ends->plugin_output, ends->null_input, &run->plugin) != 0)
        return -1;
    const int input = options.encoder_stdin >= 0 ? options.encoder_stdin : ends->null_input;
    if (start(options.encoder_argv, input, ends->terminal.slave, ends->terminal.slave, &run->encoder) != 0) {
        const int saved = errno;
        ProcessError ignored;
        [[maybe_unused]] const int ended = end_children(std::span<Child>(&run->plugin, 1), &ignored);
        errno = saved;
        return -1;
    }
    return 0;
}

[[nodiscard]] int watch(int epoll_fd, int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &event);
}

[[nodiscard]] int open_process_fds(vantrel_run* run)
{
    run->encoder_pidfd = open_process_fd(run->encoder.pid);
    if (run->encoder_pidfd < 0)
        return errno == ENOSYS ? 0 : -1;
    run->plugin_pidfd = open_process_fd(run->plugin.pid);
    return run->plugin_pidfd < 0 ? -1 : 0;
}

// Where the kernel has no process descriptors, a timer stands in for them.
[[nodiscard]] int open_child_poll(vantrel_run* run)
{
    run->child_poll_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (run->child_poll_fd < 0)
        return -1;
    itimerspec every{};
    every.it_interval.tv_nsec = CHILD_POLL_MS * 1'000'000;
    every.it_value = every.it_interval;
    return timerfd_settime(run->child_poll_fd, 0, &every, nullptr);
}

[[nodiscard]] int open_watch(vantrel_run* run)
{
    if (open_process_fds(run) != 0 || (run->encoder_pidfd < 0 && open_child_poll(run) != 0))
        return -1;
    run->timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    run->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (run->timer_fd < 0 || run->epoll_fd < 0)
        return -1;
    for (const int fd : {run->terminal_fd, run->plugin_output_fd, run->encoder_pidfd, run->plugin_pidfd,
                         run->child_poll_fd, run->timer_fd}) {
        if (fd >= 0 && watch(run->epoll_fd, fd) != 0)
            return -1;
    }
    return 0;
}

[[nodiscard]] bool valid(const vantrel_run_options* options)
{
    return options != nullptr && options->encoder_argv != nullptr && options->encoder_argv[0] != nullptr &&
           options->plugin_argv != nullptr && options->plugin_argv[0] != nullptr;
}

// Undoes a start that failed half way, keeping its errno.
int fail(vantrel_run* run, ChildEnds* ends)
{
    const int saved = errno;
    close_child_ends(ends);
    std::array<Child, 2> started{run->encoder, run->plugin};
    for (Child& child : started)
        child.reaped = child.reaped || child.pid < 0;
    ProcessError ignored;
    [[maybe_unused]] const int ended = end_children(started, &ignored);
    close_run_fds(run);
    release_run(run);
    errno = saved;
    return -1;
}

} // namespace

extern "C" int vantrel_run_start(const vantrel_run_options* options, vantrel_run** result)
{
    if (!valid(options) || result == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // malloc, not new: the library needs nothing of the C++ runtime.
    void* memory = std::malloc(sizeof(vantrel_run));
    if (memory == nullptr)
        return -1;
    auto* run = new (memory) vantrel_run{};
    ChildEnds ends;
    if (open_channels(*options, run, &ends) != 0 || start_children(*options, run, &ends) != 0)
        return fail(run, &ends);
    close_child_ends(&ends);
    if (open_watch(run) != 0)
        return fail(run, &ends);
    *result = run;
    return 0;
}
