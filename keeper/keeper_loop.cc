// SPDX-License-Identifier: MIT
#include "keeper_loop.h"

#include "follow_output.h"
#include "keeper_children.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// Slots of the poll set.
enum Slot : size_t { HOST, SIGNALS, TERMINAL, PLUGIN_INPUT, PLUGIN_OUTPUT, SLOTS };

[[nodiscard]] pollfd slot(int fd, short events)
{
    return pollfd{events != 0 ? fd : -1, events, 0};
}

[[nodiscard]] int timeout_ms(const KeeperRun& run)
{
    long long soonest = -1;
    for (const long long deadline : {run.plugin_deadline_ms, run.kill_deadline_ms}) {
        if (deadline >= 0 && (soonest < 0 || deadline < soonest))
            soonest = deadline;
    }
    return soonest < 0 ? -1 : static_cast<int>(std::max(0LL, soonest - monotonic_ms()));
}

void wait_for_work(const KeeperRun& run)
{
    std::array<pollfd, SLOTS> ready{};
    const bool host_open = !run.link.gone;
    ready[HOST] = slot(run.link.fd, static_cast<short>(host_open ? POLLIN | (run.link.count > 0 ? POLLOUT : 0) : 0));
    ready[SIGNALS] = slot(run.signal_fd, POLLIN);
    ready[TERMINAL] = slot(run.terminal_fd, run.terminal_fd >= 0 ? POLLIN : 0);
    ready[PLUGIN_INPUT] = slot(run.plugin_input_fd, run.plugin_input_fd >= 0 && run.backlog.size > 0 ? POLLOUT : 0);
    ready[PLUGIN_OUTPUT] = slot(run.plugin_output_fd,
                                run.plugin_output_fd >= 0 && room_for_report(run.link) ? POLLIN : 0);
    static_cast<void>(poll(ready.data(), ready.size(), timeout_ms(run)));
}

// The host has gone when its socket closed, or, for a host whose forked
// copies still hold the socket, when the keeper's parent is another.
void host_gone(KeeperRun* run)
{
    run->link.gone = true;
    begin_ending(run);
}

void take_signals(KeeperRun* run)
{
    signalfd_siginfo caught{};
    while (read(run->signal_fd, &caught, sizeof caught) == static_cast<ssize_t>(sizeof caught)) {
        const int signal_number = static_cast<int>(caught.ssi_signo);
        if (signal_number == SIGCHLD) {
            reap_children(run);
        } else if (signal_number == PARENT_DEATH_SIGNAL) {
            // Also sent when only the thread that started the keeper ends.
            if (getppid() != run->host)
                host_gone(run);
        } else {
            begin_ending(run);
        }
    }
}

void take_requests(KeeperRun* run)
{
    uint8_t kind = 0;
    while (read_request(&run->link, &kind) == 1) {
        if (kind == REQUEST_CANCEL) {
            run->cancelled = true;
            begin_ending(run);
        } else if (kind == REQUEST_INTERRUPT) {
            signal_groups(run, SIGINT);
        }
    }
    if (run->link.gone)
        host_gone(run);
}

[[nodiscard]] bool both_reaped(const KeeperRun& run)
{
    return run.encoder.reaped && run.plugin.reaped;
}

// One turn of the loop; true once all of the run has ended and been read.
[[nodiscard]] bool turn(KeeperRun* run)
{
    take_signals(run);
    take_requests(run);
    if (run->follow) {
        pass_on_encoder_output(run);
        feed_plugin(run);
        read_plugin_output(run);
        follow_plugin_ending(run);
    }
    reap_children(run);
    if (run->encoder.reaped && !run->rest_ended)
        end_rest_of_run(run);
    // What the plugin left may hold its output open.
    if (both_reaped(*run) && !run->all_ended)
        kill_whole_run(run);
    send_queued(&run->link);
    if (run->ending && (both_reaped(*run) || monotonic_ms() >= run->kill_deadline_ms)) {
        // Cancelled: what is unread is dropped.
        close_fd(&run->terminal_fd);
        close_fd(&run->plugin_output_fd);
        return true;
    }
    return both_reaped(*run) && run->terminal_fd < 0 && run->plugin_output_fd < 0;
}

} // namespace

void follow_run(KeeperRun* run)
{
    while (!turn(run))
        wait_for_work(*run);
    finish_run(run);
}

void finish_run(KeeperRun* run)
{
    kill_whole_run(run);
    close_fd(&run->terminal_fd);
    close_fd(&run->plugin_input_fd);
    close_fd(&run->plugin_output_fd);
    if (run->follow) {
        std::array<char, KEEPER_PAYLOAD_BYTES> tail{};
        tail[0] = run->tail.cut ? 1 : 0;
        std::copy_n(run->tail.bytes.data(), run->tail.size, tail.data() + 1);
        queue_record(&run->link, RECORD_TAIL, tail.data(), 1 + run->tail.size);
    }
    const bool stopped = run->ending || run->plugin_ending >= PluginEnding::TERMINATED;
    const KeeperEnd end{run->encoder.pid > 0 ? run->encoder.status : -1,
                        run->plugin.pid > 0 ? run->plugin.status : -1, static_cast<uint8_t>(stopped ? 1 : 0),
                        static_cast<uint8_t>(run->cancelled ? 1 : 0)};
    queue_record(&run->link, RECORD_END, &end, sizeof end);
    send_all(&run->link);
}
