// SPDX-License-Identifier: MIT
// A run owns every process it starts, whatever its host does: started from
// a thread that ends at once, in a host that ignores SIGCHLD or reaps every
// child itself, one that forks without exec, one killed outright, and with
// an encoder that leaves grandchildren behind. Checked through /proc: no
// process of the run is left, not even a zombie.
#include "process_harness.h"
#include "run_leftovers.h"
#include "temp_folder.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A stand-in run of the library's in this test process, which is its host.
vantrel_run* start_stand_in(const std::string& encoder_command)
{
    const std::array<const char*, 4> encoder = {"/bin/sh", "-c", encoder_command.c_str(), nullptr};
    const std::array<const char*, 4> plugin = {"/bin/sh", "-c", "cat >/dev/null", nullptr};
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.data();
    options.plugin_argv = plugin.data();
    vantrel_run* run = nullptr;
    EXPECT_EQ(vantrel_run_start(&options, &run), 0);
    return run;
}

// Ends the run however a test left it, so that a failed assertion leaves
// none of its processes running.
struct RunGuard {
    vantrel_run* run = nullptr;
    ~RunGuard() { vantrel_run_free(run); }
};

struct HostEnding {
    const char* name;
    bool cancel; // else the run is freed without a cancel
};

void PrintTo(const HostEnding& c, std::ostream* out)
{
    *out << c.name;
}

class RunEndedByItsHost : public testing::TestWithParam<HostEnding> {
protected:
    TempFolder folder;
};

TEST_P(RunEndedByItsHost, LeavesNoGrandchild)
{
    RunGuard guard{start_stand_in(stubborn_encoder(folder))};
    ASSERT_NE(guard.run, nullptr);
    const std::vector<pid_t> processes = run_processes(getpid(), stubborn_grandchildren(folder));
    // The keeper, the encoder, its sleep, the plugin and both grandchildren.
    ASSERT_GE(processes.size(), 6U);
    if (GetParam().cancel) {
        EXPECT_EQ(vantrel_run_cancel(guard.run), 0);
    } else {
        vantrel_run_free(guard.run);
        guard.run = nullptr;
    }
    EXPECT_TRUE(wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT));
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEndedByItsHost,
                         testing::Values(HostEnding{"Cancel", true}, HostEnding{"FreeWithoutCancel", false}),
                         [](const testing::TestParamInfo<HostEnding>& param) { return param.param.name; });

// The keeper killed outright (the out-of-memory killer) takes the encoder
// and the plugin along; what they started in their groups is the host's to
// end. The grandchild in a session of its own is beyond anyone's reach.
TEST(RunWhoseKeeperIsKilled, FailsWithEPIPEAndLeavesNothingOfItsGroups)
{
    // The orphans come to the test, which reaps them at once, not to an
    // init that may take its time.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempFolder folder;
    RunGuard guard{start_stand_in(stubborn_encoder(folder))};
    ASSERT_NE(guard.run, nullptr);
    const std::vector<pid_t> grandchildren = stubborn_grandchildren(folder);
    std::vector<pid_t> processes = run_processes(getpid(), grandchildren);
    ASSERT_GE(processes.size(), 6U);
    std::erase(processes, grandchildren[1]);
    const pid_t keeper = keeper_of(getpid());
    ASSERT_GT(keeper, 0);
    ASSERT_EQ(kill(keeper, SIGKILL), 0);
    pollfd ready{vantrel_run_fd(guard.run), POLLIN, 0};
    int next = VANTREL_RUN_WAIT;
    EXPECT_TRUE(wait_until([&] {
        poll(&ready, 1, 100);
        return (next = vantrel_run_next(guard.run, nullptr, nullptr, 0)) != VANTREL_RUN_WAIT;
    }));
    EXPECT_EQ(next, -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_TRUE(wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT));
    kill(grandchildren[1], SIGKILL);
    EXPECT_TRUE(wait_until([&] { return all_gone({grandchildren[1]}); }));
}

TEST(RunWithASessionLeftBehind, EndsWhenTheEncoderEndsAndTheSessionGoes)
{
    TempFolder folder;
    RunGuard guard{start_stand_in(encoder_leaving_a_session(folder, 5))};
    ASSERT_NE(guard.run, nullptr);
    const pid_t grandchild = session_grandchild(folder);
    ASSERT_GT(grandchild, 0);
    pollfd ready{vantrel_run_fd(guard.run), POLLIN, 0};
    EXPECT_TRUE(wait_until([&] {
        poll(&ready, 1, 100);
        int next = VANTREL_RUN_REPORT;
        while ((next = vantrel_run_next(guard.run, nullptr, nullptr, 0)) == VANTREL_RUN_REPORT) {
        }
        return next == VANTREL_RUN_ENDED;
    }));
    vantrel_outcome outcome{};
    vantrel_run_outcome(guard.run, &outcome, nullptr, 0);
    EXPECT_EQ(outcome.exit_status, 5);
    EXPECT_FALSE(outcome.plugin_failed);
    EXPECT_TRUE(all_gone({grandchild})) << "the grandchild outlived the run";
}

// The test host, in each of its ways; each run's encoder writes its process
// id into the folder and ends with status 3.
struct HostCase {
    const char* mode;
    int runs;
    bool waits; // the encoder waits until the thread that started its run has ended
    const char* also_printed; // beside each run's end
};

void PrintTo(const HostCase& c, std::ostream* out)
{
    *out << c.mode;
}

const HostCase HOST_CASES[] = {
    {"thread", 1, true, ""},
    {"glib-pool", 1, true, ""},
    {"ignore-sigchld", 3, false, ""},
    {"reap-all", 3, false, ""},
    // The plugin ends with its input, not stopped: the copy that holds the
    // run's socket does not hold up the run's end.
    {"fork", 1, false, "copy-alive=1\n"},
    // A copy that frees its copy of the run leaves the host's run going.
    {"fork-free", 1, true, ""},
};

class TestHost : public testing::TestWithParam<HostCase> {
protected:
    TempFolder folder;
};

TEST_P(TestHost, EveryRunEndsWithTheEncodersStatusAndLeavesNothing)
{
    const HostCase& c = GetParam();
#if !VANTREL_TEST_HOST_HAS_GLIB
    if (std::string_view(c.mode) == "glib-pool")
        GTEST_SKIP() << "the test host was built without GLib (libglib2.0-dev, pkg-config)";
#endif
    const std::string go = folder.file("go");
    const std::string encoder = "echo $$ >> " + folder.file("encoders") + "; while [ ! -e " + go +
                                " ] && [ " + (c.waits ? "1" : "0") +
                                " = 1 ]; do sleep 0.01; done; exit 3";
    const ProcessRun run = run_to_end(Launch{.argv = {VANTREL_TEST_HOST, c.mode, encoder, go}});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << run.err;
    std::string expected;
    for (int i = 0; i < c.runs; ++i)
        expected += "exit=3 signal=0 stopped=0 failed=0\n";
    EXPECT_EQ(run.out, expected + c.also_printed) << run.err;
    std::vector<pid_t> encoders;
    for (const std::string& line : {file_text(folder.file("encoders"))}) {
        for (size_t at = 0; at < line.size();) {
            const size_t end = line.find('\n', at);
            encoders.push_back(static_cast<pid_t>(std::stol(line.substr(at, end - at))));
            at = end == std::string::npos ? line.size() : end + 1;
        }
    }
    EXPECT_EQ(encoders.size(), static_cast<size_t>(c.runs));
    EXPECT_TRUE(all_gone(encoders));
}

INSTANTIATE_TEST_SUITE_P(Ways, TestHost, testing::ValuesIn(HOST_CASES),
                         [](const testing::TestParamInfo<HostCase>& param) {
                             std::string name = param.param.mode;
                             std::erase(name, '-');
                             return name;
                         });

// Killed outright, the host closes its end of the run's socket; with a
// copy forked without exec that keeps the socket open, the keeper sees its
// parent go instead.
class TestHostKilled : public testing::TestWithParam<const char*> {
protected:
    TempFolder folder;
};

TEST_P(TestHostKilled, LeavesNothingOfItsRun)
{
    WatchedRun host;
    ASSERT_EQ(start_process(Launch{.argv = {VANTREL_TEST_HOST, GetParam(), stubborn_encoder(folder)}}, &host), 0);
    ASSERT_TRUE(wait_for_output(&host, [](std::string_view out) { return out.find("started\n") != out.npos; }));
    const std::string out = output_so_far(host);
    const pid_t copy = out.starts_with("copy=") ? static_cast<pid_t>(std::stol(out.substr(5))) : -1;
    std::vector<pid_t> processes = run_processes(host.pid, stubborn_grandchildren(folder));
    std::erase(processes, copy);
    ASSERT_GE(processes.size(), 6U);
    ASSERT_EQ(kill(host.pid, SIGKILL), 0);
    EXPECT_TRUE(wait_for_end(&host));
    EXPECT_TRUE(wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT));
    if (copy > 0) {
        EXPECT_TRUE(pid_alive(copy)) << "the copy, which held the socket, was to outlive the run";
        kill(copy, SIGKILL);
        EXPECT_TRUE(wait_until([&] { return all_gone({copy}); }));
    }
    stop_watched(&host);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TestHostKilled, testing::Values("hold", "fork-hold"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
