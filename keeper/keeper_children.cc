// SPDX-License-Identifier: MIT
#include "keeper_children.h"

#include "run_tree.h"

#include <eintr.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A child whose keeper dies goes with it, whatever it was doing. The keeper
// has one thread, so the signal is tied to nothing else.
constexpr int CHILD_DEATH_SIGNAL = SIGKILL;

void say_start_failed(KeeperRun* run, int32_t which, const ChildFailure& failure)
{
    KeeperStartFailed record{which, failure.errnum, {}};
    std::strncpy(record.call, failure.call, sizeof record.call - 1);
    queue_record(&run->link, RECORD_START_FAILED, &record, sizeof record);
}

// Starts one child; -1 when it could not be forked or never ran its
// program, which is then reaped and said to the host.
[[nodiscard]] int start_one(const ChildSetup& setup, int32_t which, Child* child, KeeperRun* run)
{
    ChildFailure failure;
    ProcessError error;
    if (start_child(setup, child, &failure, &error) != 0) {
        const int fork_errno = errno;
        say_start_failed(run, which, ChildFailure{"fork", fork_errno});
        return -1;
    }
    if (failure.call == nullptr)
        return 0;
    say_start_failed(run, which, failure);
    return -1;
}

void note_end(KeeperRun* run, Child* child, int32_t which, int status)
{
    child->reaped = true;
    child->status = status;
    if (!run->follow) {
        const KeeperChildEnded record{which, status};
        queue_record(&run->link, RECORD_CHILD_ENDED, &record, sizeof record);
    }
}

void note_reaped(KeeperRun* run, pid_t pid, int status)
{
    if (pid == run->encoder.pid && !run->encoder.reaped)
        note_end(run, &run->encoder, KEEPER_ENCODER, status);
    else if (pid == run->plugin.pid && !run->plugin.reaped)
        note_end(run, &run->plugin, KEEPER_PLUGIN, status);
}

void reap_for_tree(void* context)
{
    reap_children(static_cast<KeeperRun*>(context));
}

// Waits for every child of the keeper to be reaped, the two among them.
void reap_all_waiting(KeeperRun* run)
{
    for (;;) {
        int status = 0;
        const pid_t pid = retry_on_eintr([&status] { return waitpid(-1, &status, 0); });
        if (pid < 0) {
            run->childless = errno == ECHILD;
            return; // ECHILD: none is left
        }
        note_reaped(run, pid, status);
    }
}

// Where /proc cannot be read: the two children at least, whose groups were killed.
void reap_two_waiting(KeeperRun* run)
{
    for (Child* child : {&run->encoder, &run->plugin}) {
        const pid_t pid = child->pid;
        int status = 0;
        if (pid > 0 && !child->reaped && retry_on_eintr([&] { return waitpid(pid, &status, 0); }) == pid)
            note_reaped(run, pid, status);
    }
}

} // namespace

int start_children(char* const* encoder_argv, char* const* plugin_argv, const ChildStreams& streams,
                   KeeperRun* run)
{
    const ChildSetup plugin_setup{plugin_argv,        streams.plugin_input, streams.plugin_output,
                                  streams.plugin_errors, true,              CHILD_DEATH_SIGNAL};
    const int plugin = start_one(plugin_setup, KEEPER_PLUGIN, &run->plugin, run);
    if (plugin != 0 && (run->follow || run->plugin.pid < 0))
        return -1;
    const ChildSetup encoder_setup{encoder_argv,          streams.encoder_input, streams.encoder_output,
                                   streams.encoder_errors, true,                  CHILD_DEATH_SIGNAL,
                                   streams.encoder_envp,   streams.encoder_dir};
    const int encoder = start_one(encoder_setup, KEEPER_ENCODER, &run->encoder, run);
    if (encoder != 0 && (run->follow || run->encoder.pid < 0))
        return -1;
    const KeeperStarted record{run->encoder.pid, run->plugin.pid};
    queue_record(&run->link, RECORD_STARTED, &record, sizeof record);
    return 0;
}

void reap_children(KeeperRun* run)
{
    for (;;) {
        int status = 0;
        const pid_t pid = retry_on_eintr([&status] { return waitpid(-1, &status, WNOHANG); });
        // Every process of the run descends from a child of the keeper, and
        // the keeper starts no more: once it has none, none is left to find.
        if (pid < 0 && errno == ECHILD)
            run->childless = true;
        if (pid <= 0)
            return;
        note_reaped(run, pid, status);
    }
}

void end_rest_of_run(KeeperRun* run)
{
    run->rest_ended = true;
    kill(-run->encoder.pid, SIGKILL);
    if (!run->childless)
        static_cast<void>(kill_descendants(run->plugin.reaped ? -1 : run->plugin.pid, reap_for_tree, run));
    reap_children(run);
}

void signal_groups(KeeperRun* run, int signal_number)
{
    for (const Child* child : {&run->encoder, &run->plugin}) {
        if (child->pid > 0 && !child->reaped)
            kill(-child->pid, signal_number);
    }
}

void begin_ending(KeeperRun* run)
{
    if (run->ending)
        return;
    run->ending = true;
    signal_groups(run, SIGTERM);
    run->kill_deadline_ms = monotonic_ms() + END_GRACE_MS;
}

void kill_whole_run(KeeperRun* run)
{
    run->all_ended = true;
    signal_groups(run, SIGKILL);
    if (run->childless)
        return; // the processes' lists need not be read
    if (kill_descendants(-1, reap_for_tree, run) == 0)
        reap_all_waiting(run);
    else
        reap_two_waiting(run);
}
