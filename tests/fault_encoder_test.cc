// SPDX-License-Identifier: MIT
// Real flac and mpcenc runs: six at once through pipes and six at once under
// testers, one killed in mid-run, and runs that fail at once.
#include "process_harness.h"
#include "temp_folder.h"
#include "report_decode.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Five minutes of input keep flac -8 busy for a second or two and mpcenc for
// a few: long enough for several reports.
constexpr int INPUT_SECONDS = 300;
constexpr int RUNS_PER_ENCODER = 3;

// Stereo pink noise of `seconds`, made once and kept in the temporary
// folder under a name that says what it holds; "" if sox failed.
std::string pink_noise_wav(int seconds)
{
    const auto wav = std::filesystem::temp_directory_path() /
                     ("vantrel-pink-noise-" + std::to_string(seconds) + "s.wav");
    if (std::filesystem::exists(wav))
        return wav.string();
    const std::string partial = wav.string() + "." + std::to_string(getpid());
    const std::string make = "sox -n -r 44100 -c 2 -b 16 -t wav " + shell_quote(partial) + " synth " +
                             std::to_string(seconds) + " pinknoise && mv " + shell_quote(partial) + " " +
                             shell_quote(wav.string());
    return std::system(make.c_str()) == 0 ? wav.string() : "";
}

struct Encoder {
    const char* name;
    std::string (*encode)(const std::string& wav, const std::string& out_stem);
    const char* plugin;
};

void PrintTo(const Encoder& e, std::ostream* out)
{
    *out << e.name;
}

const Encoder ENCODERS[] = {
    {"flac",
     [](const std::string& wav, const std::string& out) {
         return "flac -8 -f -o " + shell_quote(out + ".flac") + " " + shell_quote(wav);
     },
     VANTREL_PLUGIN_FLAC},
    {"mpcenc",
     [](const std::string& wav, const std::string& out) {
         return "mpcenc --overwrite " + shell_quote(wav) + " " + shell_quote(out + ".mpc");
     },
     VANTREL_PLUGIN_MUSEPACK},
};

// The reports of a plugin's output, each read back as a host reads it.
struct ReadBack {
    std::vector<double> progress;
    std::vector<std::string> errors;
    int invalid = 0;
};

ReadBack read_back(const std::string& out)
{
    ReadBack reports;
    for (size_t start = 0; start < out.size();) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start + 1);
        start = end == std::string::npos ? out.size() : end + 1;
        double progress = -1.0;
        std::array<char, 1024> message{};
        const int kind = parse_report(line.c_str(), &progress, message);
        if (kind == PLUGIN_MSG_PROGRESS)
            reports.progress.push_back(progress);
        else if (kind == PLUGIN_MSG_ERROR)
            reports.errors.emplace_back(message.data());
        else if (kind == PLUGIN_MSG_PARSE_ERR)
            ++reports.invalid;
    }
    return reports;
}

class EncoderRuns : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"flac", "mpcenc", "sox"}) {
            if (!program_available(program))
                GTEST_SKIP() << program << " is not installed";
        }
        wav = pink_noise_wav(INPUT_SECONDS);
        ASSERT_FALSE(wav.empty()) << "sox could not make the input";
    }
    std::string wav;
    TempFolder scratch;
    const std::filesystem::path folder = scratch.path();
};

TEST_F(EncoderRuns, SixAtOnceThroughPipesEachEndWithTheirRun)
{
    std::vector<WatchedRun> runs;
    for (const Encoder& encoder : ENCODERS) {
        for (int i = 0; i < RUNS_PER_ENCODER; ++i) {
            const std::string stem = (folder / (std::string(encoder.name) + std::to_string(i))).string();
            ASSERT_EQ(start_process({.argv = {encoder.plugin}, .input_command = encoder.encode(wav, stem) + " 2>&1"},
                                    &runs.emplace_back()),
                      0);
        }
    }
    for (WatchedRun& run : runs) {
        const ProcessRun result = finish_watched(&run);
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
        const ReadBack reports = read_back(result.out);
        EXPECT_EQ(reports.invalid, 0) << result.out;
        EXPECT_TRUE(reports.errors.empty()) << result.out;
        EXPECT_TRUE(valid_rising_progress(reports.progress, 1.0)) << result.out;
    }
}

// The tester shows one line a poll and drops what else came with it, so the
// closing 1.0 may be dropped when it follows a figure closely; the tester
// then says so.
TEST_F(EncoderRuns, SixAtOnceUnderTestersEachFollowTheirRun)
{
    struct Run {
        WatchedRun tester;
        std::filesystem::path finished;
    };
    std::vector<Run> runs;
    for (const Encoder& encoder : ENCODERS) {
        for (int i = 0; i < RUNS_PER_ENCODER; ++i) {
            const std::string stem = (folder / (std::string(encoder.name) + std::to_string(i))).string();
            Run& run = runs.emplace_back(Run{{}, stem + ".finished"});
            const std::string encode = encoder.encode(wav, stem) + "; touch " + shell_quote(run.finished.string());
            ASSERT_EQ(start_process(tester_launch(encode, shell_quote(encoder.plugin)), &run.tester), 0);
        }
    }
    // Each poll starts with a blank line; three more after the encoder's end
    // give the plugin's last reports time to be shown.
    constexpr std::string_view poll_start = "\n\n";
    constexpr int polls_after_the_end = 3;
    for (Run& run : runs) {
        EXPECT_TRUE(wait_for_file(run.finished)) << run.finished << " never came";
        const int polls = count_of(output_so_far(run.tester), poll_start);
        EXPECT_TRUE(wait_for_output(&run.tester, [&](std::string_view out) {
            return count_of(out, poll_start) >= polls + polls_after_the_end;
        }));
        const ProcessRun result = stop_watched(&run.tester);
        const std::vector<double> values = decoded_progress(result.out);
        EXPECT_TRUE(valid_rising_progress(values, 0.0)) << result.out;
        EXPECT_TRUE(values.empty() || values.back() == 1.0 || result.err.find("further bytes from plugin dropped") != std::string::npos)
            << result.out << result.err;
        EXPECT_EQ(count_of(result.err, "*** parse err"), 0) << result.err;
    }
}

class KilledEncoder : public EncoderRuns, public testing::WithParamInterface<Encoder> {};

// Killed once it has shown a figure: the plugin's input ends without the
// closing line, and the plugin ends with what it has.
TEST_P(KilledEncoder, LeavesValidReportsAndThePluginEnds)
{
    const std::filesystem::path pid_file = folder / "encoder.pid";
    WatchedRun run;
    ASSERT_EQ(start_process({.argv = {GetParam().plugin},
                             .input_command = GetParam().encode(wav, (folder / "killed").string()) +
                                              " 2>&1 & echo $! >" + shell_quote(pid_file.string()) + "; wait"},
                            &run),
              0);
    ASSERT_TRUE(wait_for_output(&run, [](std::string_view out) {
        const std::vector<double> values = read_back(std::string(out)).progress;
        return !values.empty() && values.back() > 0.0;
    })) << output_so_far(run);
    ASSERT_TRUE(wait_for_file(pid_file));
    pid_t encoder = 0;
    std::ifstream(pid_file) >> encoder;
    ASSERT_GT(encoder, 0);
    kill(encoder, SIGKILL);
    const ProcessRun result = finish_watched(&run);
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    const ReadBack reports = read_back(result.out);
    EXPECT_EQ(reports.invalid, 0) << result.out;
    EXPECT_TRUE(valid_rising_progress(reports.progress, 0.0, 0.99)) << "the encoder was not stopped in mid-run\n"
                                                                     << result.out;
}

INSTANTIATE_TEST_SUITE_P(Encoders, KilledEncoder, testing::ValuesIn(ENCODERS));

struct FailedRun {
    const char* what;
    std::string command; // run in the test's temporary folder
    const char* plugin;
    std::string error; // the error the plugin passes on
};

void PrintTo(const FailedRun& f, std::ostream* out)
{
    *out << f.what;
}

const FailedRun FAILED_RUNS[] = {
    {"flac on a missing file", "flac -8 -f missing.wav -o bad.flac", VANTREL_PLUGIN_FLAC,
     "ERROR: can't open input file missing.wav: No such file or directory"},
    {"mpcenc on a missing file", "mpcenc --overwrite missing.wav bad.mpc", VANTREL_PLUGIN_MUSEPACK,
     "ERROR: Unable to read or decode: 'missing.wav'"},
};

class FailedEncoderRun : public EncoderRuns, public testing::WithParamInterface<FailedRun> {};

TEST_P(FailedEncoderRun, PassesOnTheEncodersError)
{
    const ProcessRun result =
        run_to_end({.argv = {GetParam().plugin}, .input_command = GetParam().command + " 2>&1", .directory = folder});
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    const ReadBack reports = read_back(result.out);
    EXPECT_EQ(reports.invalid, 0) << result.out;
    EXPECT_EQ(reports.errors, std::vector<std::string>{GetParam().error}) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Encoders, FailedEncoderRun, testing::ValuesIn(FAILED_RUNS));

} // namespace
