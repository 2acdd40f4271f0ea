// SPDX-License-Identifier: MIT
// The tester owns every process of its run: ended by a signal it catches,
// killed outright or at its time limit, with a program that leaves
// grandchildren behind, it leaves nothing; a program's session left holding
// the program's terminal ends the run with the program. Checked through /proc.
#include "process_harness.h"
#include "run_leftovers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TesterRunEnded : public testing::TestWithParam<int> {
protected:
    TempFolder folder;
};

TEST_P(TesterRunEnded, LeavesNoGrandchild)
{
    const ProgramSignalled signalled = signal_the_program(tester_launch(stubborn_encoder(folder), "cat >/dev/null"), folder, GetParam());
    ASSERT_TRUE(signalled.started);
    EXPECT_TRUE(signalled.ended);
    EXPECT_TRUE(signalled.all_gone);
}

INSTANTIATE_TEST_SUITE_P(Signals, TesterRunEnded, testing::Values(SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

// The keeper killed outright takes the program and the plugin along; what
// they started in their groups the tester ends, and it ends itself, saying
// why, since it can no longer hear of its children.
TEST(TesterRunWhoseKeeperIsKilled, EndsSayingWhyAndLeavesNothingOfItsGroups)
{
    TempFolder folder;
    const KeeperKilled killed = kill_the_keeper(tester_launch(stubborn_encoder(folder), "cat >/dev/null"), folder);
    ASSERT_TRUE(killed.started);
    EXPECT_TRUE(killed.groups_gone);
    ASSERT_TRUE(killed.ended);
    EXPECT_TRUE(WIFEXITED(killed.run.status) && WEXITSTATUS(killed.run.status) == EXIT_FAILURE) << killed.run.status;
    EXPECT_NE(killed.run.err.find("Error : Cannot hear the children's keeper ("), std::string::npos) << killed.run.err;
}

// The processes are counted before the limit ends them, so the limit must
// outlast the start of the run and its grandchildren on a slow, loaded
// machine by far: the test lasts that long.
constexpr const char* LIMIT_SECONDS = "20";

class TesterRunAtItsLimit : public testing::TestWithParam<const char*> {
protected:
    TempFolder folder;
};

// A pair that would never end: the tester ends it, program, plugin and
// all they started, says so and exits with the limit's own status.
TEST_P(TesterRunAtItsLimit, EndsItAllAndSaysSo)
{
    std::vector<std::string> argv = {VANTREL_TESTER};
    if (*GetParam() != '\0')
        argv.emplace_back(GetParam());
    argv.insert(argv.end(), {"--limit", LIMIT_SECONDS, stubborn_encoder(folder), "trap '' TERM; exec sleep 600"});
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.argv = argv}, &run), 0);
    const std::vector<pid_t> processes = run_processes(run.pid, stubborn_grandchildren(folder));
    // The keeper, the encoder, its sleep, the plugin and both grandchildren.
    EXPECT_GE(processes.size(), 6u);
    const bool ended = wait_for_end(&run);
    EXPECT_TRUE(ended) << "still running";
    EXPECT_TRUE(wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT)) << "a process outlived the run";
    const ProcessRun result = stop_watched(&run);
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 3) << result.status;
    EXPECT_NE(result.err.find(std::string("*** Time limit of ") + LIMIT_SECONDS +
                              " seconds reached : program and plugin ended\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("*** Summary"), std::string::npos) << "the run was not over: " << result.out;
}

INSTANTIATE_TEST_SUITE_P(Modes, TesterRunAtItsLimit, testing::Values("", "--until-exit"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return *param.param == '\0' ? std::string("Watching") : std::string("UntilExit");
                         });

TEST(TesterRunWithASessionLeftBehind, EndsWithTheProgramAndTheSessionGoes)
{
    TempFolder folder;
    // A plugin that ends with its input, which a terminal ends with EIO.
    const ProcessRun run = run_to_end(Launch{
        .argv = {VANTREL_TESTER, "--until-exit", encoder_leaving_a_session(folder, 5), "while read -r line; do :; done"}});
    EXPECT_TRUE(WIFEXITED(run.status)) << run.status << run.err;
    EXPECT_NE(run.out.find("Program : exited with status 5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Plugin : exited with status 0\n"), std::string::npos) << run.out;
    const pid_t grandchild = session_grandchild(folder);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(all_gone({grandchild})) << "the grandchild outlived the run";
}

} // namespace
