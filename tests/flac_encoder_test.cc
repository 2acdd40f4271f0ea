// SPDX-License-Identifier: MIT
// The FLAC plugin under the tester beside real flac runs: flac itself on a
// WAV that sox makes, and recorded runs of flac 1.4.2 and 1.2.1 played back
// at their own pace by scriptreplay. What a host needs from the reports: they
// never fall, each is valid, and they follow the run to its end.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

std::string listed(const std::vector<double>& values)
{
    std::ostringstream text;
    for (double value : values)
        text << value << ' ';
    return text.str();
}

// The tester shows at most one line a poll and may drop one, so the values
// are checked for their order and range, not one by one.
void expect_reports_follow_the_run(const ProcessRun& run, double least_last)
{
    const std::vector<double> values = decoded_progress(run.out);
    ASSERT_FALSE(values.empty()) << run.out << run.err;
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << listed(values);
    EXPECT_GE(*std::min_element(values.begin(), values.end()), 0.0) << listed(values);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), 1.0) << listed(values);
    EXPECT_GE(values.back(), least_last) << listed(values);
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

struct RecordingCase {
    const char* name;
    int duration_ms;    // the run's length and a margin
    size_t least_count; // reports that the run leaves room for
    double least_last;
};

void PrintTo(const RecordingCase& c, std::ostream* out)
{
    *out << c.name;
}

// flac 1.4.2 overwrites its figure with backspaces four times a second for
// 6 s. flac 1.2.1 repeats its whole record fifty times a second for only 1 s,
// in which the plugin makes three attempts, and each reports the oldest
// record waiting; how far the last one gets depends on where the attempts
// fall, so only a rise is asked for.
const RecordingCase RECORDING_CASES[] = {
    {"flac-1.4.2-level8", 7500, 8, 0.9},
    {"flac-1.2.1-level5", 2500, 2, 0.0},
};

class FlacRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(FlacRecording, ReportsRiseAndStayValidUnderTheTester)
{
    if (!program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    const RecordingCase& c = GetParam();
    const std::string recording = fixture_path(std::string("recordings/") + c.name);
    const std::string replay =
        "scriptreplay --timing " + shell_quote(recording + ".timing") + " " + shell_quote(recording + ".log");
    const ProcessRun run = run_tester(replay, VANTREL_PLUGIN_FLAC, milliseconds(c.duration_ms));
    expect_reports_follow_the_run(run, c.least_last);
    EXPECT_GE(decoded_progress(run.out).size(), c.least_count) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Recordings, FlacRecording, testing::ValuesIn(RECORDING_CASES));

class FlacEncoder : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("vantrel-flac-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// 20 minutes of pink noise keep flac -8 busy for about 6 s.
TEST_F(FlacEncoder, ReportsFollowARealRunToItsEnd)
{
    if (!program_available("flac") || !program_available("sox"))
        GTEST_SKIP() << "flac and sox are needed to encode a generated WAV";
    const std::string wav = (folder / "album-track-01.wav").string();
    const ProcessRun made = run_process(
        {"/bin/bash", "-c", "sox -n -r 44100 -c 2 -b 16 " + shell_quote(wav) + " synth 1200 pinknoise"},
        milliseconds(30000));
    ASSERT_TRUE(WIFEXITED(made.status) && WEXITSTATUS(made.status) == 0) << made.err;
    const std::filesystem::path finished = folder / "finished";
    const std::string encode = "cd " + shell_quote(folder.string()) +
                               " && flac -8 -f album-track-01.wav -o album-track-01.flac && touch finished";
    const ProcessRun run = run_tester_until(encode, VANTREL_PLUGIN_FLAC, finished.string(), milliseconds(90000));
    ASSERT_TRUE(std::filesystem::exists(finished)) << "flac did not finish within the run";
    expect_reports_follow_the_run(run, 0.9);
}

} // namespace
