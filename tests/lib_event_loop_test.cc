// SPDX-License-Identifier: MIT
// The example hosts of GLib's and libuv's event loops: four runs at once,
// one cancelled and the next started at once, each followed through its
// descriptor to its end, with the FLAC plugin of the build following a
// stand-in for flac. Built with the sanitizers, the hosts run the
// sanitized library and must run clean.
#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

struct LoopHost {
    std::string name;
    std::string program; // empty where the loop's library was not found
};

void PrintTo(const LoopHost& host, std::ostream* out)
{
    *out << host.name;
}

const LoopHost LOOP_HOSTS[] = {
#ifdef VANTREL_EXAMPLE_GLIB_HOST
    {"GLib", VANTREL_EXAMPLE_GLIB_HOST},
#else
    {"GLib", ""},
#endif
#ifdef VANTREL_EXAMPLE_LIBUV_HOST
    {"libuv", VANTREL_EXAMPLE_LIBUV_HOST},
#else
    {"libuv", ""},
#endif
};

constexpr int CANCELLED_RUN = 1;
constexpr int RUN_COUNT = 4;

class EventLoopHost : public testing::TestWithParam<LoopHost> {
protected:
    // Runs the host on the stand-in, named flac in a folder of its own.
    ProcessRun run_host(const std::string& status)
    {
        const LoopHost& host = GetParam();
        if (host.program.empty())
            return {};
        const std::string flac = folder_.file("flac");
        std::filesystem::create_symlink(fixture_path("flac-standin.sh"), flac);
        return run_to_end(Launch{.argv = {host.program, "--table", VANTREL_BUILD_TABLE, flac, "10", "0.1", status}});
    }

    static std::string ended_line(int run, const std::string& rest)
    {
        return "run " + std::to_string(run) + ": ended " + rest;
    }

    TempFolder folder_;
};

void expect_clean(const ProcessRun& run)
{
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("descriptor"), std::string::npos) << run.out;
}

TEST_P(EventLoopHost, EveryRunEndsWithItsStatusAndTheCancelledOneIsMarked)
{
    if (GetParam().program.empty())
        GTEST_SKIP() << GetParam().name << " was not found when the kit was built";
    const ProcessRun run = run_host("0");
    expect_clean(run);
    for (int number = 0; number < RUN_COUNT; number++) {
        if (number == CANCELLED_RUN)
            continue;
        EXPECT_NE(run.out.find(ended_line(number, "exit 0 signal 0 cancelled 0 last progress 1.000\n")), std::string::npos)
            << run.out;
        // The reports reach the host as they come, not only in the outcome.
        EXPECT_NE(run.out.find("run " + std::to_string(number) + ": progress 100.0%\n"), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find(" cancelled 1 "), std::string::npos) << run.out;
    EXPECT_EQ(count_of(run.out, " cancelled 1 "), 1) << run.out;
    EXPECT_EQ(count_of(run.out, ": ended "), RUN_COUNT) << run.out;
}

TEST_P(EventLoopHost, AFailedRunShowsItsErrorAndStatus)
{
    if (GetParam().program.empty())
        GTEST_SKIP() << GetParam().name << " was not found when the kit was built";
    const ProcessRun run = run_host("3");
    expect_clean(run);
    for (int number = 0; number < RUN_COUNT; number++) {
        if (number == CANCELLED_RUN)
            continue;
        const std::string prefix = "run " + std::to_string(number) + ": ";
        EXPECT_NE(run.out.find(prefix + "error: in.wav: ERROR: the disk is full\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(ended_line(number, "exit 3 signal 0 cancelled 0 ")), std::string::npos) << run.out;
    }
    EXPECT_EQ(count_of(run.out, " cancelled 1 "), 1) << run.out;
}

std::string test_name(const testing::TestParamInfo<LoopHost>& host)
{
    return host.param.name;
}

INSTANTIATE_TEST_SUITE_P(Loops, EventLoopHost, testing::ValuesIn(LOOP_HOSTS), test_name);

} // namespace
