// SPDX-License-Identifier: MIT
// The Musepack plugin binary run as a host runs it: fed through a pipe by tiny
// shell commands, and beside a real mpcenc run, or its recording, under the
// tester.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr std::string_view START_REPORT = "[P 0.00]\n";

const std::string PLUGIN = shell_quote(VANTREL_PLUGIN_MUSEPACK);

// Runs the shell commands `feed` with their standard output piped into
// `plugin_side`, a shell command that runs the plugin.
ProcessRun run_pipeline(std::string_view feed, std::string_view plugin_side, milliseconds duration)
{
    const std::string command = "{ " + std::string(feed) + "; } | " + std::string(plugin_side);
    return run_process({"/bin/bash", "-c", command}, duration);
}

struct PipeCase {
    const char* name;
    const char* feed;
    std::string out;
};

void PrintTo(const PipeCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<PipeCase> PIPE_CASES = {
    {"NoInputYet", "sleep 5", std::string(START_REPORT)},
    {"StatusLine", "printf '\\r 45.5   93.6 kbps 91.74x     9:00.8   20:00.0\\r'",
     std::string(START_REPORT) + "[P 0.455000]\n"},
    {"JustAboveHundred", "printf '\\r100.000001 kbps'", std::string(START_REPORT) + "[P 1.000000]\n"},
    {"NotANumber", "printf '\\r  nan   93.6 kbps'", std::string(START_REPORT)},
    {"NulAheadOfTheUnit", "printf '\\r 45.5\\0   93.6 kbps'", std::string(START_REPORT)},
    {"HeaderLine", "printf '  -.-    -.- kbps  -.--x     -:--.-    -:--.-\\r'", std::string(START_REPORT)},
};

class MusepackOnPipe : public testing::TestWithParam<PipeCase> {};

// The run is stopped with SIGINT, which drops whatever stdio still buffers,
// so only flushed lines reach the output.
TEST_P(MusepackOnPipe, PrintsTheStartReportThenWhatTheChunkGives)
{
    const ProcessRun run = run_pipeline(GetParam().feed, PLUGIN, milliseconds(800));
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
}

std::string case_name(const testing::TestParamInfo<PipeCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MusepackOnPipe, testing::ValuesIn(PIPE_CASES), case_name);

TEST(MusepackPlugin, KeepsWaitingAfterTheEndOfItsInput)
{
    const ProcessRun run = run_process({VANTREL_PLUGIN_MUSEPACK}, milliseconds(1500));
    EXPECT_EQ(run.out, START_REPORT);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << "status " << run.status;
}

// Chunks 1.2 s apart, each taken by an attempt of its own: the header line
// holds no number and repeats the last one; not-a-number gives nothing.
TEST(MusepackPlugin, TakesOneChunkPerAttemptAndRepeatsTheLastNumber)
{
    const ProcessRun run = run_pipeline("printf '\\r 45.5   93.6 kbps'; sleep 1.2;"
                                        "printf '  -.-    -.- kbps  -.--x'; sleep 1.2;"
                                        "printf '\\r  nan   93.6 kbps'; sleep 1.2;"
                                        "printf '\\r100.0   93.5 kbps'",
                                        PLUGIN, milliseconds(4600));
    EXPECT_EQ(run.out, std::string(START_REPORT) + "[P 0.455000]\n[P 0.455000]\n[P 1.000000]\n");
}

// The plugin starts once all of the first write waits in the pipe: 2048 bytes
// fill its chunk, and a status line right behind them must be dropped, not
// taken by the next attempt, which reports the line written 1.5 s later.
TEST(MusepackPlugin, DropsWhatWaitsBeyondItsChunk)
{
    const ProcessRun run =
        run_pipeline("printf '\\r 45.5   93.6 kbps%2030s\\r 50.0   93.6 kbps' ''; sleep 1.5;"
                     "printf '\\r 70.0   93.6 kbps'",
                     "{ sleep 0.3; exec " + PLUGIN + "; }", milliseconds(3000));
    EXPECT_EQ(run.out, std::string(START_REPORT) + "[P 0.455000]\n[P 0.700000]\n");
}

// Long enough for a slow machine; a run normally ends far sooner.
constexpr milliseconds RUN_LIMIT(60000);

// The tester shows every line the plugin printed, one per poll. Expects them
// all to be valid progress, starting at zero and rising to the end.
void expect_progress_to_the_end(const ProcessRun& run)
{
    const std::vector<double> progress = decoded_progress(run.out);
    ASSERT_GE(progress.size(), 4u) << run.out << run.err;
    EXPECT_EQ(count_of(run.err, "*** Output read from plugin : "), static_cast<int>(progress.size()))
        << "a line that is no valid report: " << run.err;
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_GT(progress[1], 0.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << run.out;
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](double p) { return p >= 0.0 && p <= 1.0; }))
        << run.out;
    EXPECT_GE(progress.back(), 0.9) << run.out;
}

class MusepackUnderTester : public testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (std::filesystem::temp_directory_path() / "vantrel-musepack-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    // Runs the tester on `program` and the plugin until the program is done.
    ProcessRun run_to_the_end(const std::string& program)
    {
        const std::string finished = (dir / "finished").string();
        ProcessRun run =
            run_tester_until(program + " && touch " + shell_quote(finished), PLUGIN, finished, RUN_LIMIT);
        EXPECT_TRUE(std::filesystem::exists(finished)) << "the program did not finish within the run";
        return run;
    }
    std::filesystem::path dir;
};

// mpcenc shows a status line about once a second and a closing 100.0 line at
// the end. An attempt that finds the closing line already waiting behind the
// last status line reports that one, up to a second short of the end: this
// much encoding keeps it at 90 percent or more.
constexpr double ENCODING_SECONDS = 12.0;
constexpr int PROBE_AUDIO_SECONDS = 30;
// Bounds the input file (424 MB) on a machine much faster than expected.
constexpr double AUDIO_SECONDS_LIMIT = 2400.0;

// Runs `command` in the shell; returns 0 and sets `seconds` to its wall time.
[[nodiscard]] int time_command(const std::string& command, double* seconds)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 0;
}

// Writes `seconds` of stereo pink noise to dir/NAME.wav.
[[nodiscard]] int make_pink_noise(const std::filesystem::path& dir, std::string_view name, int seconds)
{
    const std::string command = "sox -n -r 44100 -c 2 -b 16 " + shell_quote((dir / name).string() + ".wav") +
                                " synth " + std::to_string(seconds) + " pinknoise";
    return std::system(command.c_str()) == 0 ? 0 : -1;
}

// Encodes dir/NAME.wav into dir/NAME.mpc.
std::string encode_command(const std::filesystem::path& dir, std::string_view name)
{
    const std::string stem(name);
    return "cd " + shell_quote(dir.string()) + " && mpcenc --overwrite " + stem + ".wav " + stem + ".mpc";
}

// Encoders run at very different speeds from one machine to the next, so the
// length of the input is taken from a short run here.
TEST_F(MusepackUnderTester, FollowsMpcencFromZeroToTheEnd)
{
    if (!program_available("mpcenc") || !program_available("sox"))
        GTEST_SKIP() << "needs mpcenc (musepack-tools) and sox";
    ASSERT_EQ(make_pink_noise(dir, "probe", PROBE_AUDIO_SECONDS), 0);
    double probe_seconds = 0.0;
    ASSERT_EQ(time_command(encode_command(dir, "probe") + " >/dev/null 2>&1", &probe_seconds), 0);
    const double audio_per_second = PROBE_AUDIO_SECONDS / std::max(probe_seconds, 0.001);
    const double audio_seconds = std::min(std::ceil(audio_per_second * ENCODING_SECONDS), AUDIO_SECONDS_LIMIT);
    ASSERT_EQ(make_pink_noise(dir, "in", static_cast<int>(audio_seconds)), 0);
    expect_progress_to_the_end(run_to_the_end(encode_command(dir, "in")));
}

TEST_F(MusepackUnderTester, FollowsTheRecordedMpcencRunFromZeroToTheEnd)
{
    if (!program_available("scriptreplay"))
        GTEST_SKIP() << "needs scriptreplay (util-linux)";
    const std::string replay =
        "scriptreplay --timing " + shell_quote(fixture_path("recordings/mpcenc-1.30.1-standard.timing")) + " " +
        shell_quote(fixture_path("recordings/mpcenc-1.30.1-standard.log"));
    expect_progress_to_the_end(run_to_the_end(replay));
}

} // namespace
