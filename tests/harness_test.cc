// SPDX-License-Identifier: MIT
// The process harness the process tests stand on: what a run inherits, how
// it is fed and stopped, what is left of it, and the progress check.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// True when SIGINT itself ended the run. WIFSIGNALED has to come first, since WTERMSIG means
// something only for a process ended by a signal; a run that handles the interrupt and then exits
// gives false.
bool interrupted(const ProcessRun& run)
{
    return WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT;
}

TEST(ProcessHarness, ARunLeadsItsOwnGroupWithOnlyTheThreeStreams)
{
    WatchedRun run;
    // The shell puts one sleep in the background and then becomes the second through exec, which
    // keeps its pid. The leader is thus a sleep with one child.
    ASSERT_EQ(start_process(Launch{.shell = "sleep 600 & exec sleep 600"}, &run), 0);
    const std::string comm = "/proc/" + std::to_string(run.pid) + "/comm";
    // The name in comm changes from the shell's to sleep only at the exec, so waiting for it and
    // for the child keeps the checks below from racing the shell's start. It also makes front()
    // valid on the list of children.
    ASSERT_TRUE(wait_until([&] { return file_text(comm) == "sleep\n" && children_of(run.pid).size() == 1; }));
    EXPECT_EQ(getpgid(run.pid), run.pid);
    EXPECT_EQ(getpgid(children_of(run.pid).front()), run.pid);
    EXPECT_TRUE(holds_only_standard_streams(run.pid)) << testing::PrintToString(open_descriptors(run.pid));
    const ProcessRun stopped = stop_watched(&run);
    EXPECT_TRUE(interrupted(stopped)) << stopped.status;
    EXPECT_FALSE(group_alive(run.pid));
    EXPECT_FALSE(pid_alive(run.pid));
}

TEST(ProcessHarness, KillsAndReapsWhatOutlivesTheLeader)
{
    WatchedRun run;
    // The orphan ignores the interrupt and holds no stream of the run.
    ASSERT_EQ(start_process(Launch{.shell = "trap '' INT; sleep 600 >/dev/null 2>&1 </dev/null & echo started"}, &run),
              0);
    ASSERT_TRUE(wait_for_end(&run));
    // Without this check the test could pass with no orphan left to kill.
    ASSERT_TRUE(group_alive(run.pid));
    const ProcessRun stopped = stop_watched(&run);
    EXPECT_EQ(stopped.out, "started\n");
    // The leader had already exited by itself, so its status must stay a plain exit 0 and not show
    // the signals sent to the group afterwards.
    EXPECT_TRUE(WIFEXITED(stopped.status) && WEXITSTATUS(stopped.status) == 0) << stopped.status;
    EXPECT_FALSE(group_alive(run.pid));
}

TEST(ProcessHarness, FeedsStandardInputFromACommandOrAFile)
{
    const ProcessRun piped = run_to_end(Launch{.argv = {"cat"}, .input_command = "printf 'a\\nb\\n'"});
    EXPECT_EQ(piped.out, "a\nb\n");
    // The pid in the name keeps test processes running at the same time off each other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("harness-" + std::to_string(getpid()));
    ASSERT_EQ(run_to_end(Launch{.shell = "printf from-file > " + shell_quote(file.string())}).status, 0);
    const ProcessRun read = run_to_end(Launch{.argv = {"cat"}, .input_file = file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(read.out, "from-file");
    EXPECT_EQ(run_to_end(Launch{.shell = "cat"}).out, "") << "without input, /dev/null";
}

TEST(ProcessHarness, RunsInTheFolderAndEnvironmentGivenWithBothStreamsInOne)
{
    // The run's own shell expands HARNESS_WORD, which shows that the variable reached its
    // environment. That word goes to standard error, so finding it in the output after the folder
    // shows the two streams joined in order.
    const ProcessRun run = run_to_end(Launch{.shell = "pwd; echo \"$HARNESS_WORD\" >&2",
                                             .directory = "/",
                                             .environment = {"HARNESS_WORD=given"},
                                             .errors_to_output = true});
    EXPECT_EQ(run.out, "/\ngiven\n");
    EXPECT_EQ(run.err, "");
}

TEST(ProcessHarness, StopsWhenTheWantedReportsHaveBeenShown)
{
    // Stands in for the tester: two full reports, then a third cut short.
    const std::string reports = "printf 'Report type : progress, Progress : 0.100000,\\nMsg : \\n'; "
                                "printf 'Report type : warning,\\nMsg : w\\n'; "
                                "printf 'Report type : error,\\nMsg : e'; exec sleep 600";
    // The third report lacks its final newline and must not count, and exec lets the interrupt end
    // the sleep directly. Of the two full reports only the first carries progress, hence the
    // single value 0.1.
    const ProcessRun run = run_until_reports(Launch{.shell = reports}, 2);
    EXPECT_TRUE(interrupted(run)) << run.status;
    EXPECT_EQ(decoded_report_count(run.out), 2);
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.1});
}

TEST(ProcessHarness, AWaitForOutputEndsWithTheRun)
{
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.shell = "echo done"}, &run), 0);
    // The condition can't come true, so the wait has to return false once the run is over rather
    // than hang.
    EXPECT_FALSE(wait_for_output(&run, [](std::string_view out) { return out.find("never") != out.npos; }));
    EXPECT_FALSE(still_running(&run));
    EXPECT_EQ(stop_watched(&run).out, "done\n");
}

struct ProgressCase {
    std::vector<double> values;
    double last_at_least;
    bool valid;
};

TEST(ProgressCheck, PassesOnlyValuesInRangeThatNeverFallAndEndHighEnough)
{
    // A repeated 0.25 passes, as values may stay level. An empty list fails even with a bound of
    // 0.0, and 0.8 fails because the last value must reach 0.9.
    const ProgressCase cases[] = {
        {{0.0, 0.25, 0.25, 1.0}, 1.0, true}, {{}, 0.0, false},           {{0.5, 0.4}, 0.0, false},
        {{0.5, 1.2}, 0.0, false},            {{-0.1, 0.5}, 0.0, false}, {{0.1, 0.8}, 0.9, false},
    };
    for (const ProgressCase& c : cases)
        EXPECT_EQ(static_cast<bool>(valid_rising_progress(c.values, c.last_at_least)), c.valid)
            << testing::PrintToString(c.values);
    // The third argument caps the last value: 0.95 rises properly but lies over 0.9, so it is
    // refused.
    EXPECT_FALSE(valid_rising_progress({0.2, 0.95}, 0.0, 0.9)) << "a run stopped midway ends below";
}

} // namespace
