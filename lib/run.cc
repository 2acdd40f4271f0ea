// SPDX-License-Identifier: MIT
// A run as the host holds it: its descriptor, its reports, its end.
#include "run.h"

#include "run_pump.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

void close_fd(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

void close_run_fds(vantrel_run* run)
{
    for (int* fd : {&run->epoll_fd, &run->terminal_fd, &run->plugin_input_fd, &run->plugin_output_fd,
                    &run->timer_fd, &run->encoder_pidfd, &run->plugin_pidfd, &run->child_poll_fd})
        close_fd(fd);
}

void release_run(vantrel_run* run)
{
    run->~vantrel_run();
    std::free(run);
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

// Reads the plugin's next line, if one is there, keeping the last valid report.
[[nodiscard]] bool take_report(vantrel_run* run, vantrel_report* report, char* message, size_t message_size)
{
    std::array<char, REPORT_LINE_BYTES> line{};
    const size_t length = take_line(&run->lines, run->plugin_output_fd < 0, line);
    if (length == 0)
        return false;
    std::array<char, LAST_MESSAGE_BYTES> text{};
    vantrel_report read{};
    if (vantrel_read_report(line.data(), length, &read, text.data(), text.size()) != VANTREL_REJECTED) {
        run->last = read;
        run->last_message = text;
    }
    // Read again into the host's buffer, which may be of any size.
    if (report != nullptr)
        static_cast<void>(vantrel_read_report(line.data(), length, report, message, message_size));
    return true;
}

} // namespace

extern "C" int vantrel_run_fd(const vantrel_run* run)
{
    return run->epoll_fd;
}

extern "C" int vantrel_run_next(vantrel_run* run, vantrel_report* report, char* message, size_t message_size)
{
    if (run->ended)
        return VANTREL_RUN_ENDED;
    if (take_report(run, report, message, message_size))
        return VANTREL_RUN_REPORT;
    if (pump_run(run) != 0)
        return -1;
    if (take_report(run, report, message, message_size))
        return VANTREL_RUN_REPORT;
    if (!run_is_over(*run))
        return VANTREL_RUN_WAIT;
    run->ended = true;
    close_run_fds(run);
    return VANTREL_RUN_ENDED;
}

extern "C" int vantrel_run_cancel(vantrel_run* run)
{
    if (run->ended) {
        errno = EALREADY;
        return -1;
    }
    std::array<Child, 2> children{run->encoder, run->plugin};
    ProcessError error;
    const int result = end_children(children, &error);
    run->encoder = children[0];
    run->plugin = children[1];
    run->cancelled = true;
    run->ended = true;
    close_run_fds(run);
    return result;
}

extern "C" void vantrel_run_outcome(const vantrel_run* run, vantrel_outcome* outcome, char* message,
                                    size_t message_size)
{
    *outcome = vantrel_outcome{};
    outcome->ended = run->ended ? 1 : 0;
    outcome->cancelled = run->cancelled ? 1 : 0;
    const int status = run->encoder.status;
    outcome->exit_status = run->encoder.reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome->signal = run->encoder.reaped && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A plugin that the library had to end has not failed by itself.
    const bool ended_by_library = run->cancelled || run->plugin_ending >= PluginEnding::TERMINATED;
    const int plugin_status = run->plugin.status;
    outcome->plugin_failed = run->plugin.reaped && !ended_by_library &&
                             !(WIFEXITED(plugin_status) && WEXITSTATUS(plugin_status) == 0);
    outcome->plugin_stopped = ended_by_library ? 1 : 0;
    outcome->last = run->last;
    copy_text(run->last.kind == VANTREL_REJECTED ? "" : run->last_message.data(), message, message_size);
}

extern "C" size_t vantrel_run_encoder_lines(const vantrel_run* run, char* text, size_t size)
{
    return terminal_lines(std::string_view(run->tail.bytes.data(), run->tail.size), run->tail.cut, text, size);
}

extern "C" pid_t vantrel_run_encoder_pid(const vantrel_run* run)
{
    return run->encoder.pid;
}

extern "C" pid_t vantrel_run_plugin_pid(const vantrel_run* run)
{
    return run->plugin.pid;
}

extern "C" void vantrel_run_free(vantrel_run* run)
{
    if (run == nullptr)
        return;
    if (!run->ended)
        static_cast<void>(vantrel_run_cancel(run));
    close_run_fds(run);
    release_run(run);
}
