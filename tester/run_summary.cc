// SPDX-License-Identifier: MIT
#include "run_summary.h"

#include "report_decode.h"
#include "visible_text.h"

#include <sys/wait.h>

#include <array>
#include <cstring>

namespace {

// A plugin that holds back its reports (one that never flushes a pipe, say)
// shows nothing while the program runs; two silent polls make that plain.
constexpr int HELD_BACK_POLLS = 2;
// More than find_faults can find.
constexpr size_t MOST_FAULTS = 16;
constexpr double COMPLETE = 1.0;

// Needs at least one progress report, so a plugin that wrote only warnings or errors is not judged
// here. A run too short for two polls is not either: with a single silent poll, the silence may be
// mere timing.
[[nodiscard]] bool held_back(const RunTally& tally)
{
    return tally.progress_reports > 0 && tally.outputs_while_program_ran == 0 &&
           tally.polls_while_program_ran >= HELD_BACK_POLLS;
}

[[nodiscard]] bool exited_zero(const Child& child)
{
    // The status is looked at only once the child is reaped, so a child still running counts as
    // not having exited with 0, and so does one killed by a signal.
    return child.reaped && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

// A report counts as after the program's last output when the plugin wrote
// it after that output was passed on to it: its line ends beyond the mark.
[[nodiscard]] bool progress_after_output(const RunTally& tally)
{
    // The comparison is strict: with the mark at 120, a line ending at 120 was already written
    // when the text was passed on, and one ending at 121 was not. A program without text has no
    // last output, so any progress will do.
    return !tally.program_wrote || tally.last_progress_end > tally.output_mark;
}

[[nodiscard]] const char* after_output_text(const RunTally& tally)
{
    // Tested first, since progress_after_output is also true for a silent program and would give a
    // plain "yes".
    if (!tally.program_wrote)
        return "the program wrote no text";
    return progress_after_output(tally) ? "yes" : "no";
}

// Collects faults into the caller's storage, which may be smaller than the number found or empty.
struct FaultList {
    std::span<const char*> stored;
    size_t count = 0;
};

void add_fault(FaultList* list, bool present, const char* text)
{
    if (!present)
        return;
    if (list->count < list->stored.size())
        list->stored[list->count] = text;
    // Counts the fault even when there was no room to store it, so that judge_run can pass an
    // empty span and still learn whether there is one.
    ++list->count;
}

[[nodiscard]] const char* signal_name(int signal_number)
{
    // Gives the name without its prefix, such as KILL, which is why the format in print_child_end
    // supplies "SIG". It is null for a number without a name.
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

// Each fault, then the verdict.
void print_verdict(const RunTally& tally, const RunEnd& end, FILE* stream)
{
    std::array<const char*, MOST_FAULTS> faults{};
    const size_t count = find_faults(tally, end, faults);
    // The count may exceed what was stored, so the loop is bounded by both. At present find_faults
    // reaches 7 at most: five general faults, the failed program and one about progress.
    for (size_t at = 0; at < count && at < faults.size(); ++at)
        std::fprintf(stream, "Fault : %s\n", faults[at]);
    switch (judge_run(tally, end)) {
    case RunVerdict::CLEAN:
        std::fputs("Run : clean\n", stream);
        break;
    case RunVerdict::FAILED_AS_EXPECTED:
        std::fputs("Run : failed as expected, the plugin reported the program's failure\n", stream);
        break;
    case RunVerdict::NOT_CLEAN:
        std::fputs("Run : not clean\n", stream);
        break;
    }
}

} // namespace

bool count_report(RunTally* tally, int result, double progress, long long line_end)
{
    switch (result) {
    case PLUGIN_MSG_PROGRESS: {
        // Must be worked out before last_progress is overwritten. Each report is compared with the
        // one just before, not with the highest so far: 0.5, 0.4, 0.45 makes one step backwards.
        const bool backwards = tally->progress_reports > 0 && progress < tally->last_progress;
        ++tally->progress_reports;
        tally->backwards += backwards ? 1 : 0;
        tally->last_progress = progress;
        tally->last_progress_end = line_end;
        return backwards;
    }
    case PLUGIN_MSG_WARNING:
        ++tally->warnings;
        return false;
    case PLUGIN_MSG_ERROR:
        ++tally->errors;
        return false;
    // Needs its own case although it changes nothing, because the default counts a line as
    // rejected.
    case PLUGIN_MSG_FILE:
        return false;
    default:
        ++tally->rejected;
        return false;
    }
}

void count_dropped(RunTally* tally, const DroppedReports& dropped)
{
    // Without a dropped progress report the first and last values describe nothing, and
    // last_progress must keep the value of the report shown.
    if (dropped.progress > 0) {
        // The step from the last counted report to the first dropped one is found here and added
        // to dropped.backwards. With 0.6 counted and 0.5 dropped next, it adds one. The poll's
        // shown report must therefore have been counted already.
        const bool step_back = tally->progress_reports > 0 && dropped.first_progress < tally->last_progress;
        tally->backwards += dropped.backwards + (step_back ? 1 : 0);
        tally->progress_reports += dropped.progress;
        tally->last_progress = dropped.last_progress;
        tally->last_progress_end = dropped.last_progress_end;
    }
    tally->warnings += dropped.warnings;
    tally->errors += dropped.errors;
    tally->rejected += dropped.rejected;
}

size_t find_faults(const RunTally& tally, const RunEnd& end, std::span<const char*> faults)
{
    FaultList list{faults};
    add_fault(&list, !exited_zero(end.plugin), "the plugin did not end by itself with status 0");
    add_fault(&list, end.ended_by_tester, "the tester ended a child that outlived the other");
    add_fault(&list, held_back(tally), "the plugin held its reports back until the program ended");
    add_fault(&list, tally.rejected > 0, "the plugin wrote lines that are no report");
    add_fault(&list, tally.backwards > 0, "progress went backwards");
    // An error report changes what is expected of the program, so this branch returns before the
    // checks on completion. A missing 1.0 is then no fault.
    if (tally.errors > 0) {
        add_fault(&list, exited_zero(end.program),
                  "the plugin reported an error, but the program exited with status 0");
        return list.count;
    }
    // Uses the last progress, not the highest: a run that reached 1.0 and then reported 0.9 is
    // incomplete.
    const bool complete = tally.progress_reports > 0 && tally.last_progress >= COMPLETE;
    add_fault(&list, !exited_zero(end.program), "the program failed, but the plugin reported no error");
    // This fault and the next two exclude one another: no progress at all, a last value below 1.0,
    // or 1.0 too early.
    add_fault(&list, tally.progress_reports == 0, "the plugin reported no progress");
    add_fault(&list, tally.progress_reports > 0 && !complete, "the last progress is not 1.0");
    add_fault(&list, complete && !progress_after_output(tally), "1.0 came before the program's last output");
    return list.count;
}

RunVerdict judge_run(const RunTally& tally, const RunEnd& end)
{
    // The empty span stores nothing; only the count matters. Using find_faults for this keeps the
    // verdict in step with the faults that print_verdict lists.
    if (find_faults(tally, end, {}) > 0)
        return RunVerdict::NOT_CLEAN;
    // With no fault left, an error report implies that the program did not exit with 0, as
    // find_faults would have counted that.
    return tally.errors > 0 ? RunVerdict::FAILED_AS_EXPECTED : RunVerdict::CLEAN;
}

void print_summary(const RunTally& tally, const RunEnd& end, FILE* stream)
{
    std::fputs("\n*** Summary\n", stream);
    std::fprintf(stream, "Reports : progress %d, warning %d, error %d\n", tally.progress_reports, tally.warnings,
                 tally.errors);
    std::fprintf(stream, "Lines rejected : %d\n", tally.rejected);
    std::fprintf(stream, "Steps backwards : %d\n", tally.backwards);
    std::fprintf(stream, "Bytes dropped : %ld\n", tally.dropped);
    // Keeps the initial -1 of last_progress from being printed as if the plugin had reported it.
    if (tally.progress_reports > 0) {
        std::fprintf(stream, "Last progress : %f\n", tally.last_progress);
        std::fprintf(stream, "Last progress after the program's last output : %s\n", after_output_text(tally));
        if (!progress_after_output(tally)) {
            // Which line the plugin should have followed to its end.
            std::fputs("Program's last line : ", stream);
            // The line comes from the program's terminal output, so control characters in it are
            // shown as \xHH rather than acted on.
            print_visible(tally.program_last_line, stream);
            std::fputc('\n', stream);
        }
    } else {
        std::fputs("Last progress : none\n", stream);
    }
    // A "no" also covers runs that held_back cannot judge, those without progress or with fewer
    // than two polls.
    std::fprintf(stream, "Reports held back until the program ended : %s\n", held_back(tally) ? "yes" : "no");
    print_child_end("Program", end.program, stream);
    print_child_end("Plugin", end.plugin, stream);
    if (end.ended_by_tester)
        std::fputs("Ended by the tester : a child outlived the grace after the other ended\n", stream);
    print_verdict(tally, end, stream);
}
