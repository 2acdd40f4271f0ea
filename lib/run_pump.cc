// SPDX-License-Identifier: MIT
#include "run_pump.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace {

// How long a plugin whose input has ended may take to report the rest and
// end by itself, before it gets SIGTERM; then as long again before SIGKILL.
constexpr long PLUGIN_END_GRACE_MS = 2000;
constexpr long PLUGIN_TERM_GRACE_MS = END_GRACE_MS;
// Reads of the encoder's terminal per wake-up: a flood of output must not
// keep the host from its other work. The rest wakes the host again.
constexpr int TERMINAL_READS_PER_PUMP = 16;
constexpr size_t TERMINAL_CHUNK_BYTES = 4096;

[[nodiscard]] int arm_timer(int timer_fd, long milliseconds)
{
    itimerspec when{};
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = (milliseconds % 1000) * 1'000'000;
    return timerfd_settime(timer_fd, 0, &when, nullptr);
}

// What the plugin cannot take now is dropped: the encoder must never wait
// for it, and the next figure is newer anyway.
void feed_plugin(vantrel_run* run, const char* bytes, size_t count)
{
    if (run->plugin_input_fd < 0)
        return;
    const ssize_t sent = send(run->plugin_input_fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR)
        close_fd(&run->plugin_input_fd); // the plugin has gone
}

// Once the encoder's output is over, so is the plugin's input; it has a
// grace period to report what is left and end.
[[nodiscard]] int end_plugin_input(vantrel_run* run)
{
    close_fd(&run->plugin_input_fd);
    if (run->plugin.reaped || run->plugin_ending != PluginEnding::RUNNING)
        return 0;
    run->plugin_ending = PluginEnding::INPUT_ENDED;
    return arm_timer(run->timer_fd, PLUGIN_END_GRACE_MS);
}

[[nodiscard]] int pass_on_encoder_output(vantrel_run* run)
{
    std::array<char, TERMINAL_CHUNK_BYTES> chunk{};
    for (int i = 0; i < TERMINAL_READS_PER_PUMP && run->terminal_fd >= 0; ++i) {
        const ssize_t got = read(run->terminal_fd, chunk.data(), chunk.size());
        if (got > 0) {
            keep_output(&run->tail, std::string_view(chunk.data(), static_cast<size_t>(got)));
            feed_plugin(run, chunk.data(), static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return 0;
        // EIO: every writer of the terminal has gone.
        close_fd(&run->terminal_fd);
        return end_plugin_input(run);
    }
    return 0;
}

[[nodiscard]] int read_plugin_output(vantrel_run* run)
{
    const std::span<char> space = free_space(&run->lines);
    if (run->plugin_output_fd < 0 || space.empty())
        return 0;
    const ssize_t got = read(run->plugin_output_fd, space.data(), space.size());
    if (got > 0)
        add_bytes(&run->lines, static_cast<size_t>(got));
    else if (got == 0)
        close_fd(&run->plugin_output_fd);
    else if (errno != EAGAIN && errno != EINTR)
        return -1;
    return 0;
}

// Whether `child` has ended, without reaping it: while it is not reaped, its
// group cannot be anyone else's. Without a process descriptor, waitid
// leaves the child waitable.
[[nodiscard]] bool has_ended(const Child& child, int pidfd)
{
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        return poll(&ready, 1, 0) == 1;
    }
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
}

// Reaps a child that has ended, after killing what it left in its group.
[[nodiscard]] int reap_ended(Child* child, int* pidfd)
{
    if (child->reaped || !has_ended(*child, *pidfd))
        return 0;
    kill(-child->pid, SIGKILL);
    ProcessError error;
    if (reap_if_exited(child, &error) != 0)
        return -1;
    if (child->reaped)
        close_fd(pidfd);
    return 0;
}

[[nodiscard]] int reap_children(vantrel_run* run)
{
    uint64_t expirations = 0;
    if (run->child_poll_fd >= 0 && read(run->child_poll_fd, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
        return -1;
    if (reap_ended(&run->encoder, &run->encoder_pidfd) != 0 || reap_ended(&run->plugin, &run->plugin_pidfd) != 0)
        return -1;
    if (run->plugin.reaped)
        close_fd(&run->plugin_input_fd);
    return 0;
}

// Ends a plugin that outlived its grace period: SIGTERM, then SIGKILL.
[[nodiscard]] int follow_plugin_timer(vantrel_run* run)
{
    uint64_t expirations = 0;
    if (read(run->timer_fd, &expirations, sizeof expirations) != sizeof expirations || run->plugin.reaped)
        return 0;
    if (run->plugin_ending == PluginEnding::INPUT_ENDED) {
        run->plugin_ending = PluginEnding::TERMINATED;
        kill(-run->plugin.pid, SIGTERM);
        return arm_timer(run->timer_fd, PLUGIN_TERM_GRACE_MS);
    }
    if (run->plugin_ending == PluginEnding::TERMINATED) {
        run->plugin_ending = PluginEnding::KILLED;
        kill(-run->plugin.pid, SIGKILL);
    }
    return 0;
}

} // namespace

int pump_run(vantrel_run* run)
{
    if (pass_on_encoder_output(run) != 0 || read_plugin_output(run) != 0 || reap_children(run) != 0 ||
        follow_plugin_timer(run) != 0)
        return -1;
    return 0;
}

bool run_is_over(const vantrel_run& run)
{
    return run.encoder.reaped && run.plugin.reaped && run.terminal_fd < 0 && run.plugin_output_fd < 0 &&
           run.lines.size == 0;
}
