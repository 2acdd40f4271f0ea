// SPDX-License-Identifier: MIT
// Real encoders under the tester: one killed in mid-run, and several
// testers at once, each with its own encoder and plugin.
#include "fault_process.h"
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";
constexpr std::string_view ECHO = "*** Output read from plugin : ";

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
    const char* program;   // what must be installed
    std::string (*encode)(const std::string& wav, const std::string& out_stem);
    const char* plugin;
};

void PrintTo(const Encoder& e, std::ostream* out)
{
    *out << e.name;
}

// Each plugin reports the oldest figure waiting at its attempt, so its last
// report trails the end of the run by up to an interval (flac's 0.5 s,
// mpcenc's 1 s) and the figures shown in it. 20 minutes of input keep flac -8
// busy for about 6 s and mpcenc for about 13 s here: long enough for the last
// report to come within 10 % of the end.
constexpr int INPUT_SECONDS = 1200;

const Encoder ENCODERS[] = {
    {"flac", "flac",
     [](const std::string& wav, const std::string& out) {
         return "flac -8 -f -o " + shell_quote(out + ".flac") + " " + shell_quote(wav);
     },
     VANTREL_PLUGIN_FLAC},
    {"mpcenc", "mpcenc",
     [](const std::string& wav, const std::string& out) {
         return "mpcenc --overwrite " + shell_quote(wav) + " " + shell_quote(out + ".mpc");
     },
     VANTREL_PLUGIN_MUSEPACK},
};

std::string listed(const std::vector<double>& values)
{
    std::ostringstream text;
    for (const double value : values)
        text << value << ' ';
    return text.str();
}

// What a host needs of every run: valid reports that never fall, and no
// line the tester had to reject.
void expect_valid_rising_reports(const ProcessRun& run)
{
    const std::vector<double> values = decoded_progress(run.out);
    ASSERT_FALSE(values.empty()) << run.out << run.err;
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << listed(values);
    EXPECT_GE(values.front(), 0.0) << listed(values);
    EXPECT_LE(values.back(), 1.0) << listed(values);
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

bool encoders_available(std::string* missing)
{
    for (const char* program : {"flac", "mpcenc", "sox"}) {
        if (!program_available(program))
            *missing += std::string(" ") + program;
    }
    return missing->empty();
}

class EncoderFaults : public testing::Test {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!encoders_available(&missing))
            GTEST_SKIP() << "needed to encode generated WAVs:" << missing;
        folder = std::filesystem::temp_directory_path() / ("vantrel-fault-encoder-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

class KilledEncoder : public EncoderFaults, public testing::WithParamInterface<Encoder> {};

TEST_P(KilledEncoder, LeavesTheTesterPollingWithValidReports)
{
    const std::string wav = pink_noise_wav(INPUT_SECONDS);
    ASSERT_FALSE(wav.empty()) << "sox could not make the input";
    // Killed after a few reports; then time for the plugin's last attempts
    // and several polls that find nothing.
    const std::string killed = GetParam().encode(wav, (folder / "killed").string()) +
                               " & sleep 2.5; kill -KILL $!; sleep 2; touch " + shell_quote((folder / "killed").string());
    const ProcessRun run =
        run_tester_until(killed, GetParam().plugin, (folder / "killed").string(), milliseconds(30000));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << "the tester ended: " << run.status;
    expect_valid_rising_reports(run);
    const std::vector<double> values = decoded_progress(run.out);
    EXPECT_LT(values.empty() ? 1.0 : values.back(), 0.9) << "the encoder was not stopped in mid-run";
    const size_t last_echo = run.err.rfind(ECHO);
    ASSERT_NE(last_echo, std::string::npos);
    EXPECT_GE(count_of(std::string_view(run.err).substr(last_echo), NO_REPORT), 2)
        << "the tester stopped polling: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Encoders, KilledEncoder, testing::ValuesIn(ENCODERS));

TEST_F(EncoderFaults, SeveralTestersAtOnceEachFollowTheirRunToTheEnd)
{
    constexpr int runs_per_encoder = 2;
    struct Run {
        const char* encoder;
        WatchedRun tester;
        std::filesystem::path finished;
    };
    std::vector<Run> runs;
    for (const Encoder& encoder : ENCODERS) {
        const std::string wav = pink_noise_wav(INPUT_SECONDS);
        ASSERT_FALSE(wav.empty()) << "sox could not make the input";
        for (int i = 0; i < runs_per_encoder; ++i) {
            const std::string stem = std::string(encoder.name) + "-" + std::to_string(i);
            Run& run = runs.emplace_back(Run{encoder.name, {}, folder / ("finished-" + stem)});
            const std::string encode = encoder.encode(wav, (folder / stem).string()) + " && touch " +
                                       shell_quote(run.finished.string());
            ASSERT_TRUE(start_watched(tester_command(encode, encoder.plugin), "", &run.tester));
        }
    }
    constexpr auto limit = milliseconds(90000);
    for (const Run& run : runs)
        EXPECT_TRUE(wait_for_file(run.finished, limit)) << run.encoder << " did not finish";
    // Time for the plugins' attempts and the polls that take the last figures.
    std::this_thread::sleep_for(milliseconds(2500));
    for (Run& run : runs) {
        const ProcessRun result = stop_watched(&run.tester);
        SCOPED_TRACE(run.finished.filename().string());
        expect_valid_rising_reports(result);
        const std::vector<double> values = decoded_progress(result.out);
        EXPECT_GE(values.empty() ? 0.0 : values.back(), 0.9) << listed(values);
    }
}

} // namespace
