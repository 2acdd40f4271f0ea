// SPDX-License-Identifier: MIT
// vantrel-run owns every process of its run: ended by a signal it catches
// or killed outright, with an encoder that leaves grandchildren behind, it
// leaves nothing; an encoder's session left holding the terminal ends the
// run with the encoder. Checked through /proc.
#include "process_harness.h"
#include "run_leftovers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

Launch run_launch(const std::string& encoder_command)
{
    return Launch{.argv = {VANTREL_RUN, "--plugin", "cat", "--", "/bin/sh", "-c", encoder_command}};
}

class RunProgramEnded : public testing::TestWithParam<int> {
protected:
    TempFolder folder;
};

TEST_P(RunProgramEnded, LeavesNoGrandchild)
{
    const ProgramSignalled signalled = signal_the_program(run_launch(stubborn_encoder(folder)), folder, GetParam());
    ASSERT_TRUE(signalled.started);
    EXPECT_TRUE(signalled.ended);
    EXPECT_TRUE(signalled.all_gone);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunProgramEnded, testing::Values(SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

// The keeper killed outright takes the encoder and the plugin along; what
// they started in their groups vantrel-run ends, and it ends saying why.
TEST(RunProgramWhoseKeeperIsKilled, EndsSayingWhyAndLeavesNothingOfItsGroups)
{
    TempFolder folder;
    const KeeperKilled killed = kill_the_keeper(run_launch(stubborn_encoder(folder)), folder);
    ASSERT_TRUE(killed.started);
    EXPECT_TRUE(killed.groups_gone);
    ASSERT_TRUE(killed.ended);
    EXPECT_TRUE(WIFEXITED(killed.run.status) && WEXITSTATUS(killed.run.status) == 1) << killed.run.status;
    EXPECT_NE(killed.run.err.find("vantrel-run: the run's keeper was killed"), std::string::npos) << killed.run.err;
}

TEST(RunProgramWithASessionLeftBehind, EndsWithTheEncodersStatusAndTheSessionGoes)
{
    TempFolder folder;
    const ProcessRun run = run_to_end(run_launch(encoder_leaving_a_session(folder, 5)));
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 5) << run.status << run.err;
    const pid_t grandchild = session_grandchild(folder);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(all_gone({grandchild})) << "the grandchild outlived the run";
}

} // namespace
