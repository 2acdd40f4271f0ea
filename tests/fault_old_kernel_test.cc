// SPDX-License-Identifier: MIT
// vantrel-run and the tester on a kernel without process descriptors and
// close_range, as a seccomp filter makes it (and as valgrind is): the end
// of a run is still found, with the encoder's status, and children still
// get only their standard streams.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// What vantrel_without_new_calls exits with where it cannot set its filter.
constexpr int CANNOT_SET_UP = 77;

struct Host {
    const char* name;
    // The host's argv to run `encoder` (one shell command) with the FLAC plugin.
    std::vector<std::string> (*argv)(const std::string& encoder);
    const char* ending; // what the host prints once it has seen the encoder end with status 3
};

void PrintTo(const Host& host, std::ostream* out)
{
    *out << host.name;
}

std::vector<std::string> through_vantrel_run(const std::string& encoder)
{
    return {VANTREL_WITHOUT_NEW_CALLS, VANTREL_RUN, "--plugin", VANTREL_PLUGIN_FLAC, "--", "sh", "-c", encoder};
}

std::vector<std::string> under_the_tester(const std::string& encoder)
{
    return {VANTREL_WITHOUT_NEW_CALLS, VANTREL_TESTER, "--until-exit", encoder, VANTREL_PLUGIN_FLAC};
}

const Host HOSTS[] = {
    {"vantrel_run", through_vantrel_run, "[P 1.000000]\n"},
    {"tester", under_the_tester, "Program : exited with status 3\n"},
};

[[nodiscard]] bool filter_unavailable(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == CANNOT_SET_UP;
}

class WithoutNewCalls : public testing::TestWithParam<Host> {};

TEST_P(WithoutNewCalls, FindsTheEncodersEndAndStatus)
{
    const std::string recording = shell_quote(fixture_path("recordings/flac-1.4.2-level8.log"));
    const ProcessRun run = run_to_end(Launch{.argv = GetParam().argv("cat " + recording + "; exit 3")});
    if (filter_unavailable(run))
        GTEST_SKIP() << run.err;
    EXPECT_NE(run.out.find(GetParam().ending), std::string::npos) << run.out << run.err;
    const int expected = GetParam().argv == through_vantrel_run ? 3 : 2; // the tester's: not a clean run
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == expected) << run.status << run.err;
}

TEST_P(WithoutNewCalls, ChildrenHoldOnlyTheirStandardStreams)
{
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.argv = GetParam().argv("exec sleep 600")}, &run), 0);
    // The encoder and the plugin are the children of the run's keeper.
    std::vector<pid_t> children;
    const bool started = wait_until([&] {
        const std::vector<pid_t> keepers = children_of(run.pid);
        children = keepers.size() == 1 ? children_of(keepers.front()) : std::vector<pid_t>{};
        return children.size() == 2 || !still_running(&run);
    });
    if (!still_running(&run) && WIFEXITED(run.status) && WEXITSTATUS(run.status) == CANNOT_SET_UP)
        GTEST_SKIP() << errors_so_far(run);
    ASSERT_TRUE(started && children.size() == 2) << errors_so_far(run);
    for (const pid_t child : children)
        EXPECT_TRUE(holds_only_standard_streams(child)) << testing::PrintToString(open_descriptors(child));
    kill(run.pid, SIGTERM);
    EXPECT_TRUE(wait_for_end(&run));
    stop_watched(&run);
}

INSTANTIATE_TEST_SUITE_P(Hosts, WithoutNewCalls, testing::ValuesIn(HOSTS));

} // namespace
