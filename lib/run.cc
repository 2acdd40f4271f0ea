// SPDX-License-Identifier: MIT
// A run as the host holds it: its descriptor, its reports, its end.
#include "run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

void release_run(vantrel_run* run)
{
    run->~vantrel_run();
    std::free(run);
}

int take_record(vantrel_run* run, const ReceivedRecord& record)
{
    switch (record.kind) {
    case RECORD_REPORT:
        std::memcpy(run->pending.data(), record.payload.data(), record.size);
        run->pending_from = 0;
        run->pending_size = record.size;
        return 0;
    case RECORD_TAIL:
        run->tail = OutputTail{};
        if (record.size > 0) {
            run->tail.cut = record.payload[0] != 0;
            keep_output(&run->tail, std::string_view(record.payload.data() + 1, record.size - 1));
        }
        return 0;
    case RECORD_END:
        if (record.size != sizeof run->end)
            return -1;
        std::memcpy(&run->end, record.payload.data(), sizeof run->end);
        run->end_received = true;
        return 0;
    case 0:
        run->keeper_lost = !run->end_received;
        if (run->keeper_lost)
            end_lost_run(run->encoder_pid, run->plugin_pid);
        run->end_received = true;
        return 0;
    default:
        return -1;
    }
}

namespace {

void copy_text(const char* source, char* text, size_t size)
{
    if (size == 0)
        return;
    const size_t length = std::min(std::strlen(source), size - 1);
    std::memcpy(text, source, length);
    text[length] = '\0';
}

// Moves what the line reader has room for from the pending report record.
void take_pending(vantrel_run* run)
{
    const std::span<char> space = free_space(&run->lines);
    const size_t count = std::min(space.size(), run->pending_size - run->pending_from);
    std::memcpy(space.data(), run->pending.data() + run->pending_from, count);
    add_bytes(&run->lines, count);
    run->pending_from += count;
    if (run->pending_from == run->pending_size)
        run->pending_from = run->pending_size = 0;
}

void forget_reports(vantrel_run* run)
{
    run->lines = LineReader{};
    run->pending_from = run->pending_size = 0;
}

// Reads the plugin's next line, if one is there, keeping the last valid report.
[[nodiscard]] bool take_report(vantrel_run* run, vantrel_report* report, char* message, size_t message_size)
{
    take_pending(run);
    std::array<char, REPORT_LINE_BYTES> line{};
    const bool at_end = run->end_received && run->pending_size == 0;
    const size_t length = take_line(&run->lines, at_end, line);
    if (length == 0)
        return false;
    std::array<char, LAST_MESSAGE_BYTES> text{};
    vantrel_report read{};
    const int kind = vantrel_read_report(line.data(), length, &read, text.data(), text.size());
    if (kind == VANTREL_FILE) {
        note_file_report(&run->file, std::string_view(line.data(), length), text);
    } else if (kind != VANTREL_REJECTED) {
        run->last = read;
        run->last_message = text;
    }
    // Read again into the host's buffer, which may be of any size.
    if (report != nullptr)
        static_cast<void>(vantrel_read_report(line.data(), length, report, message, message_size));
    return true;
}

// The run is over: the keeper has said so and exits, and is reaped.
[[nodiscard]] int end_run(vantrel_run* run)
{
    run->ended = true;
    reap_keeper(&run->keeper);
    if (run->keeper_lost) {
        errno = EPIPE;
        return -1;
    }
    return VANTREL_RUN_ENDED;
}

// A copy of the host forked without exec shares the run's socket: what it
// read or asked would be taken from the host that started the run.
[[nodiscard]] bool in_a_forked_copy(const vantrel_run* run)
{
    if (getpid() == run->starter)
        return false;
    errno = EPERM;
    return true;
}

} // namespace

extern "C" int vantrel_run_fd(const vantrel_run* run)
{
    if (run == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return run->keeper.fd;
}

extern "C" int vantrel_run_next(vantrel_run* run, vantrel_report* report, char* message, size_t message_size)
{
    if (run == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (in_a_forked_copy(run))
        return -1;
    if (run->ended)
        return VANTREL_RUN_ENDED;
    for (;;) {
        // What the plugin reports after the host asked for the end is not wanted.
        if (run->cancel_asked)
            forget_reports(run);
        else if (take_report(run, report, message, message_size))
            return VANTREL_RUN_REPORT;
        if (run->pending_size > 0)
            continue; // a line filled the reader and was taken cut
        if (run->end_received)
            return end_run(run);
        ReceivedRecord record;
        const int got = receive_record(run->keeper, false, &record);
        if (got <= 0)
            return got == 0 ? VANTREL_RUN_WAIT : -1;
        if (take_record(run, record) != 0) {
            errno = EPROTO;
            return -1;
        }
    }
}

// Only asks: the keeper ends the run, and its end comes through the
// descriptor as any end does, so the caller never waits here. It touches
// nothing but the socket and the two atomic flags, which is what lets
// another thread be in vantrel_run_next meanwhile.
extern "C" int vantrel_run_cancel(vantrel_run* run)
{
    if (run == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (in_a_forked_copy(run))
        return -1;
    if (run->ended) {
        errno = EALREADY;
        return -1;
    }
    if (run->cancel_asked.exchange(true))
        return 0;
    return send_request(run->keeper, REQUEST_CANCEL);
}

extern "C" void vantrel_run_outcome(const vantrel_run* run, vantrel_outcome* outcome, char* message,
                                    size_t message_size)
{
    if (run == nullptr || outcome == nullptr)
        return;
    *outcome = vantrel_outcome{};
    outcome->ended = run->ended ? 1 : 0;
    // The keeper's word: a cancel that came after the run had ended by
    // itself changed nothing.
    outcome->cancelled = run->end.cancelled;
    const int status = run->end.encoder_status;
    const bool encoder_ended = run->end_received && status >= 0;
    outcome->exit_status = encoder_ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome->signal = encoder_ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A plugin that the keeper had to end has not failed by itself.
    const int plugin_status = run->end.plugin_status;
    outcome->plugin_stopped = run->end.plugin_stopped != 0 || outcome->cancelled != 0 ? 1 : 0;
    outcome->plugin_failed = run->end_received && plugin_status >= 0 && outcome->plugin_stopped == 0 &&
                             !(WIFEXITED(plugin_status) && WEXITSTATUS(plugin_status) == 0);
    outcome->last = run->last;
    copy_text(run->last.kind == VANTREL_REJECTED ? "" : run->last_message.data(), message, message_size);
}

extern "C" size_t vantrel_run_encoder_lines(const vantrel_run* run, char* text, size_t size)
{
    if (run == nullptr)
        return 0;
    return terminal_lines(std::string_view(run->tail.bytes.data(), run->tail.size), run->tail.cut, text, size);
}

extern "C" pid_t vantrel_run_encoder_pid(const vantrel_run* run)
{
    return run != nullptr ? run->encoder_pid : -1;
}

extern "C" pid_t vantrel_run_plugin_pid(const vantrel_run* run)
{
    return run != nullptr ? run->plugin_pid : -1;
}

extern "C" void vantrel_run_free(vantrel_run* run)
{
    if (run == nullptr)
        return;
    // A keeper whose host has gone ends all of the run and then itself, so
    // closing the socket is the cancel; waiting for the keeper is waiting
    // for the end. In a forked copy the run goes on in its host.
    const bool copy = getpid() != run->starter;
    close_keeper_link(&run->keeper);
    if (!copy)
        reap_keeper(&run->keeper);
    release_run(run);
}
