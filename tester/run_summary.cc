// SPDX-License-Identifier: MIT
#include "run_summary.h"

#include "report_decode.h"

#include <sys/wait.h>

#include <cstring>

namespace {

// A plugin that holds back its reports (one that never flushes a pipe, say)
// shows nothing while the program runs; two silent polls make that plain.
constexpr int HELD_BACK_POLLS = 2;

[[nodiscard]] bool held_back(const RunTally& tally)
{
    return tally.progress_reports > 0 && tally.outputs_while_program_ran == 0 &&
           tally.polls_while_program_ran >= HELD_BACK_POLLS;
}

[[nodiscard]] bool exited_zero(const Child& child)
{
    return child.reaped && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

[[nodiscard]] const char* signal_name(int signal_number)
{
    const char* name = sigabbrev_np(signal_number);
    return name != nullptr ? name : "?";
}

void print_child_end(const char* name, const Child& child, FILE* stream)
{
    if (!child.reaped)
        std::fprintf(stream, "%s : still running\n", name);
    else if (WIFEXITED(child.status))
        std::fprintf(stream, "%s : exited with status %d\n", name, WEXITSTATUS(child.status));
    else if (WIFSIGNALED(child.status))
        std::fprintf(stream, "%s : killed by signal %d (SIG%s)\n", name, WTERMSIG(child.status),
                     signal_name(WTERMSIG(child.status)));
}

} // namespace

bool count_report(RunTally* tally, int result, double progress)
{
    switch (result) {
    case PLUGIN_MSG_PROGRESS: {
        const bool backwards = tally->progress_reports > 0 && progress < tally->last_progress;
        ++tally->progress_reports;
        tally->backwards += backwards ? 1 : 0;
        tally->last_progress = progress;
        return backwards;
    }
    case PLUGIN_MSG_WARNING:
        ++tally->warnings;
        return false;
    case PLUGIN_MSG_ERROR:
        ++tally->errors;
        return false;
    case PLUGIN_MSG_FILE:
        return false;
    default:
        ++tally->rejected;
        return false;
    }
}

void count_dropped(RunTally* tally, const DroppedReports& dropped)
{
    if (dropped.progress > 0) {
        const bool step_back = tally->progress_reports > 0 && dropped.first_progress < tally->last_progress;
        tally->backwards += dropped.backwards + (step_back ? 1 : 0);
        tally->progress_reports += dropped.progress;
        tally->last_progress = dropped.last_progress;
    }
    tally->warnings += dropped.warnings;
    tally->errors += dropped.errors;
    tally->rejected += dropped.rejected;
}

bool run_was_clean(const RunTally& tally, const RunEnd& end)
{
    return exited_zero(end.program) && exited_zero(end.plugin) && !end.ended_by_tester &&
           tally.progress_reports > 0 && !held_back(tally) && tally.rejected == 0 && tally.backwards == 0 &&
           tally.errors == 0;
}

void print_summary(const RunTally& tally, const RunEnd& end, FILE* stream)
{
    std::fputs("\n*** Summary\n", stream);
    std::fprintf(stream, "Reports : progress %d, warning %d, error %d\n", tally.progress_reports, tally.warnings,
                 tally.errors);
    std::fprintf(stream, "Lines rejected : %d\n", tally.rejected);
    std::fprintf(stream, "Steps backwards : %d\n", tally.backwards);
    std::fprintf(stream, "Bytes dropped : %ld\n", tally.dropped);
    if (tally.progress_reports > 0)
        std::fprintf(stream, "Last progress : %f\n", tally.last_progress);
    else
        std::fputs("Last progress : none\n", stream);
    std::fprintf(stream, "Reports held back until the program ended : %s\n", held_back(tally) ? "yes" : "no");
    print_child_end("Program", end.program, stream);
    print_child_end("Plugin", end.plugin, stream);
    if (end.ended_by_tester)
        std::fputs("Ended by the tester : a child outlived the grace after the other ended\n", stream);
    std::fprintf(stream, "Run : %s\n", run_was_clean(tally, end) ? "clean" : "not clean");
}
