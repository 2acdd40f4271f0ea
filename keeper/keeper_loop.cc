// SPDX-License-Identifier: MIT
#include "keeper_loop.h"

#include "follow_output.h"
#include "keeper_children.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// When the encoder's terminal has woken the loop GATHER_AFTER_WAKES times
// in a row, each within GATHER_BELOW_US of the read before, the loop waits
// GATHER_MS before it reads there again, so that an encoder writing a
// record at a time (twolame: over a thousand a second) wakes the keeper a
// few hundred times a second at most. A figure then reaches the plugin at
// most GATHER_MS later, far less than the plugin's own interval. An encoder
// that writes each update in two pieces (lame and oggenc: the escapes or
// the carriage return, then the line) wakes the loop twice in quick
// succession about a hundred times a second: gathering there would add a
// wake-up at the end of each gathering and save none.
constexpr long long GATHER_BELOW_US = 5000;
constexpr int GATHER_AFTER_WAKES = 3;
constexpr long long GATHER_MS = 5;
// A terminal takes 17 to 20 KB before its writer waits. A wake-up that
// found a whole piece waiting starts no gathering, and no gathering starts
// or goes on where, at the pace the output came in at since the read
// before, it would take this much: the plugin's pipe, freed a little at a
// time, wakes the loop often while a writer at 10 MB/s leaves a fraction
// of a piece between two of those wake-ups, and would fill the terminal
// while the loop gathered.
constexpr size_t GATHER_MOST_BYTES = 8192;
constexpr long long US_PER_MS = 1000;

// What the loop waits for from one turn to the next.
struct LoopWait {
    unsigned ready = ~0U;                // the slots to serve this turn: all in the first
    long long terminal_read_us = -1;     // when the terminal was last read
    long long terminal_due_ms = -1;      // gathering: the terminal is read again then
    int quick_wakes = 0;                 // the terminal's wake-ups in a row within GATHER_BELOW_US
};

[[nodiscard]] int timeout_ms(const KeeperRun& run, const LoopWait& wait)
{
    long long soonest = -1;
    for (const long long deadline : {run.plugin_deadline_ms, run.kill_deadline_ms, wait.terminal_due_ms}) {
        if (deadline >= 0 && (soonest < 0 || deadline < soonest))
            soonest = deadline;
    }
    return soonest < 0 ? -1 : static_cast<int>(std::max(0LL, soonest - monotonic_ms()));
}

// Tells the kernel what the next wait is for: the terminal only when the
// loop does not gather, which changes the kernel's set at the start and
// the end of a gathering, not at each wake-up.
void set_up_wait(KeeperRun* run, const LoopWait& wait)
{
    constexpr uint32_t READ = EPOLLIN;
    constexpr uint32_t WRITE = EPOLLOUT;
    ReadySet* set = &run->ready;
    const bool host_open = !run->link.gone;
    wait_on(set, SLOT_HOST, run->link.fd, host_open ? READ | (run->link.count > 0 ? WRITE : 0) : 0);
    wait_on(set, SLOT_SIGNALS, run->signal_fd, READ);
    wait_on(set, SLOT_TERMINAL, run->terminal_fd, wait.terminal_due_ms < 0 ? READ : 0);
    wait_on(set, SLOT_PLUGIN_INPUT, run->plugin_input_fd, run->backlog.size > 0 ? WRITE : 0);
    wait_on(set, SLOT_PLUGIN_OUTPUT, run->plugin_output_fd, room_for_report(run->link) ? READ : 0);
}

void wait_for_work(KeeperRun* run, LoopWait* wait)
{
    set_up_wait(run, *wait);
    wait->ready = wait_ready(&run->ready, timeout_ms(*run, *wait));
}

// Reads the encoder's terminal when it is ready or a gathering is over.
// The loop gathers when the terminal wakes it often and in a row with less
// than a piece waiting, and goes on gathering while each gathering finds
// output waiting; neither at a pace that would fill GATHER_MOST_BYTES in a
// gathering.
void serve_terminal(KeeperRun* run, LoopWait* wait)
{
    const long long now_us = monotonic_us();
    const long long now = now_us / US_PER_MS;
    const bool due = wait->terminal_due_ms >= 0 && now >= wait->terminal_due_ms;
    if ((wait->ready & slot_bit(SLOT_TERMINAL)) == 0 && !due)
        return;
    const size_t taken = pass_on_encoder_output(run);
    const long long since_read_us = wait->terminal_read_us < 0 ? -1 : now_us - wait->terminal_read_us;
    if (!due)
        wait->quick_wakes = since_read_us >= 0 && since_read_us < GATHER_BELOW_US ? wait->quick_wakes + 1 : 0;
    const bool often = wait->quick_wakes >= GATHER_AFTER_WAKES;
    // taken / since_read_us * GATHER_MS < GATHER_MOST_BYTES, without the division.
    const bool slow = since_read_us > 0 && static_cast<long long>(taken) * GATHER_MS * US_PER_MS <
                                               static_cast<long long>(GATHER_MOST_BYTES) * since_read_us;
    const bool gather =
        run->terminal_fd >= 0 && slow && (due ? taken > 0 : often && taken < TERMINAL_PIECE_BYTES);
    wait->terminal_due_ms = gather ? now + GATHER_MS : -1;
    wait->terminal_read_us = now_us;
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

[[nodiscard]] bool ready(const LoopWait& wait, ReadySlot slot)
{
    return (wait.ready & slot_bit(slot)) != 0;
}

// One turn of the loop, which serves only the descriptors that are ready;
// true once all of the run has ended and been read.
[[nodiscard]] bool turn(KeeperRun* run, LoopWait* wait)
{
    if (ready(*wait, SLOT_SIGNALS))
        take_signals(run);
    if (ready(*wait, SLOT_HOST))
        take_requests(run);
    if (run->follow) {
        serve_terminal(run, wait);
        // Passed on at once: the plugin's pipe nearly always has room.
        if (run->backlog.size > 0 || run->terminal_fd < 0)
            feed_plugin(run);
        if (ready(*wait, SLOT_PLUGIN_OUTPUT))
            read_plugin_output(run);
        follow_plugin_ending(run);
    }
    if (run->encoder.reaped && !run->rest_ended)
        end_rest_of_run(run);
    // What the plugin left may hold its output open.
    if (both_reaped(*run) && !run->all_ended)
        kill_whole_run(run);
    if (run->link.count > 0)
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
    LoopWait wait;
    while (!turn(run, &wait))
        wait_for_work(run, &wait);
    finish_run(run);
}

void finish_run(KeeperRun* run)
{
    kill_whole_run(run);
    close_fd(&run->terminal_fd);
    close_fd(&run->plugin_input_fd);
    close_fd(&run->plugin_output_fd);
    if (run->follow) {
        std::array<char, KEEPER_PAYLOAD_BYTES> tail; // the flag and the tail written before it is sent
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
