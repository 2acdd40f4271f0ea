// SPDX-License-Identifier: MIT
// The FLAC plugin binary on a pipe, as a host that reads its output through a
// pipe runs it, and on the pseudo-terminals of the tester. Tiny shell
// commands stand in for flac.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct PipeCase {
    const char* what;
    const char* encoder;  // shell commands whose output flows into the plugin
    const char* reports;  // what the plugin must print
    int duration_ms;
};

void PrintTo(const PipeCase& c, std::ostream* out)
{
    *out << c.what;
}

// The writes lie 0.8 s apart, so that each one meets an attempt of its own.
const PipeCase PIPE_CASES[] = {
    {"each figure reported at once, both forms",
     "printf 'track01.wav: 42%% complete, ratio=0.482'; sleep 0.8; printf '\\b\\b\\b\\b\\b57%% complete'",
     "[P 0.420000]\n[P 0.570000]\n", 2000},
    {"failed attempts print nothing, not even the last figure",
     "printf 'a.wav: 30%% complete'; sleep 0.8; printf 'a.wav: 101%% complete'; sleep 0.8; "
     "printf 'a.wav: -1%% complete'; sleep 0.8; printf 'a.wav: 0%% complete'",
     "[P 0.300000]\n[P 0.000000]\n", 3000},
};

class FlacOnPipe : public testing::TestWithParam<PipeCase> {};

// The plugin's standard output is a file here, so every report that is not
// flushed as it is printed is lost when the run is interrupted.
TEST_P(FlacOnPipe, PrintsExactlyTheReportsAndRunsOnAfterItsInputEnds)
{
    const PipeCase& c = GetParam();
    const std::string pipeline = std::string("{ ") + c.encoder + "; } | " + shell_quote(VANTREL_PLUGIN_FLAC);
    const ProcessRun run = run_process({"/bin/bash", "-c", pipeline}, milliseconds(c.duration_ms));
    EXPECT_EQ(run.out, c.reports);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << "the plugin ended by itself";
}

INSTANTIATE_TEST_SUITE_P(Cases, FlacOnPipe, testing::ValuesIn(PIPE_CASES));

TEST(FlacUnderTester, EachFigureReachesTheTesterAsAReportLine)
{
    const ProcessRun run = run_tester("printf 'track01.wav: 42%% complete, ratio=0.482'; sleep 1; "
                                      "printf '\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b\\b"
                                      "57%% complete, ratio=0.481'; sleep 5",
                                      VANTREL_PLUGIN_FLAC, milliseconds(2500));
    EXPECT_EQ(decoded_progress(run.out), (std::vector<double>{0.42, 0.57})) << run.out;
    EXPECT_NE(run.err.find("*** Output read from plugin : [P 0.420000]\r\n"), std::string::npos) << run.err;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

} // namespace
