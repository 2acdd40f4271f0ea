// SPDX-License-Identifier: MIT
#include "follow_output.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// How long a plugin whose input has ended may take to report the rest and
// end by itself, before it gets SIGTERM; then a shorter while before SIGKILL.
constexpr long long PLUGIN_END_GRACE_MS = 2000;
constexpr long long PLUGIN_TERM_GRACE_MS = END_GRACE_MS;
// Reads of the terminal in one turn of the loop: a flood of output must not
// keep the keeper from the plugin and the host.
constexpr int TERMINAL_READS_PER_TURN = 16;
constexpr size_t TERMINAL_CHUNK_BYTES = 16384;

constexpr size_t REPORT_CHUNK_BYTES = 4096;

void end_terminal(KeeperRun* run)
{
    close_fd(&run->terminal_fd);
    if (run->plugin.reaped || run->plugin_ending != PluginEnding::RUNNING)
        return;
    run->plugin_ending = PluginEnding::INPUT_ENDED;
    run->plugin_deadline_ms = monotonic_ms() + PLUGIN_END_GRACE_MS;
}

} // namespace

size_t pass_on_encoder_output(KeeperRun* run)
{
    std::array<char, TERMINAL_CHUNK_BYTES> chunk; // filled by read() before any use
    size_t taken = 0;
    for (int i = 0; i < TERMINAL_READS_PER_TURN && run->terminal_fd >= 0; ++i) {
        const ssize_t got = read(run->terminal_fd, chunk.data(), chunk.size());
        if (got > 0) {
            const std::string_view bytes(chunk.data(), static_cast<size_t>(got));
            keep_output(&run->tail, bytes);
            // What the plugin can take now is no backlog: only a plugin
            // that takes nothing more loses records for the new ones.
            if (run->plugin_input_fd >= 0 && run->backlog.size + bytes.size() > PLUGIN_BACKLOG_BYTES)
                feed_plugin(run);
            if (run->plugin_input_fd >= 0)
                add_to_backlog(&run->backlog, bytes);
            taken += static_cast<size_t>(got);
            // Any other read took all there was: a wake-up costs no read that fails with EAGAIN.
            if (static_cast<size_t>(got) < TERMINAL_PIECE_BYTES)
                break;
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            break;
        end_terminal(run); // EIO: every writer of the terminal has gone
    }
    return taken;
}

void feed_plugin(KeeperRun* run)
{
    while (run->plugin_input_fd >= 0 && run->backlog.size > 0) {
        const ssize_t sent = write(run->plugin_input_fd, run->backlog.bytes.data(), run->backlog.size);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (sent < 0) {
            close_fd(&run->plugin_input_fd); // the plugin has gone
            run->backlog.size = 0;
            return;
        }
        take_from_backlog(&run->backlog, static_cast<size_t>(sent));
    }
    if (run->terminal_fd < 0)
        close_fd(&run->plugin_input_fd);
}

void read_plugin_output(KeeperRun* run)
{
    if (run->plugin_output_fd < 0 || !room_for_report(run->link))
        return;
    std::array<char, REPORT_CHUNK_BYTES> chunk; // filled by read() before any use
    const ssize_t got = read(run->plugin_output_fd, chunk.data(), chunk.size());
    if (got > 0)
        queue_record(&run->link, RECORD_REPORT, chunk.data(), static_cast<size_t>(got));
    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        close_fd(&run->plugin_output_fd);
}

void follow_plugin_ending(KeeperRun* run)
{
    if (run->plugin_deadline_ms < 0)
        return;
    // A plugin held up by a host that reads slowly is not late: its grace
    // starts again once the host has taken what it wrote.
    if (run->plugin_output_fd >= 0 && !room_for_report(run->link)) {
        const bool terminated = run->plugin_ending == PluginEnding::TERMINATED;
        run->plugin_deadline_ms = monotonic_ms() + (terminated ? PLUGIN_TERM_GRACE_MS : PLUGIN_END_GRACE_MS);
        return;
    }
    if (monotonic_ms() < run->plugin_deadline_ms)
        return;
    run->plugin_deadline_ms = -1;
    if (run->plugin.reaped)
        return;
    if (run->plugin_ending == PluginEnding::INPUT_ENDED) {
        close_fd(&run->plugin_input_fd);
        run->plugin_ending = PluginEnding::TERMINATED;
        kill(-run->plugin.pid, SIGTERM);
        run->plugin_deadline_ms = monotonic_ms() + PLUGIN_TERM_GRACE_MS;
    } else if (run->plugin_ending == PluginEnding::TERMINATED) {
        run->plugin_ending = PluginEnding::KILLED;
        kill(-run->plugin.pid, SIGKILL);
    }
}
