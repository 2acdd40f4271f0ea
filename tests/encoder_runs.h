// SPDX-License-Identifier: MIT
// A plugin as a process, for its process tests: a
// recorded encoder run replayed into the plugin through a pipe, and the real
// encoder through a pipe and under the tester, several runs at once.
#pragma once

#include "process_harness.h"
#include "report_decode.h"
#include "tester_output.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What one plugin printed, each line read by the reader the tester uses.
struct PluginOutput {
    std::vector<double> progress;      // the progress reports, in order
    std::vector<std::string> messages; // "W text" and "E text", in order
    std::vector<std::string> files;    // the names of the file reports, in order
    std::vector<std::string> rejected; // lines that are no valid report
};

inline PluginOutput decode_plugin_output(std::string_view out)
{
    PluginOutput decoded;
    while (!out.empty()) {
        const size_t end = out.find('\n');
        const std::string line(out.substr(0, end));
        out = end == std::string_view::npos ? std::string_view() : out.substr(end + 1);
        double progress = -1.0;
        std::array<char, 1024> message{};
        switch (parse_report(line.c_str(), &progress, message)) {
        case PLUGIN_MSG_PROGRESS:
            decoded.progress.push_back(progress);
            break;
        case PLUGIN_MSG_WARNING:
            decoded.messages.push_back("W " + std::string(message.data()));
            break;
        case PLUGIN_MSG_ERROR:
            decoded.messages.push_back("E " + std::string(message.data()));
            break;
        case PLUGIN_MSG_FILE:
            decoded.files.emplace_back(message.data());
            break;
        default:
            decoded.rejected.push_back(line);
        }
    }
    return decoded;
}

// Where a run's progress must end: the closing line's 1.0, the last figure
// of a run that has none, or no progress report at all.
constexpr double NO_PROGRESS = -1.0;

// What a plugin must make of a whole encoder run.
struct ExpectedReports {
    double last_progress;
    std::vector<std::string> messages; // every warning and error, as decoded above
};

// Only valid report lines; progress that never falls and ends where the
// encoder ended; the encoder's warnings and errors, all and in order.
inline void expect_reports(std::string_view out, const ExpectedReports& expected)
{
    const PluginOutput decoded = decode_plugin_output(out);
    EXPECT_TRUE(decoded.rejected.empty()) << out;
    if (expected.last_progress == NO_PROGRESS) {
        EXPECT_TRUE(decoded.progress.empty()) << out;
    } else {
        EXPECT_TRUE(valid_rising_progress(decoded.progress, expected.last_progress, expected.last_progress)) << out;
    }
    EXPECT_EQ(decoded.messages, expected.messages) << out;
}

// The plugin ended by itself at the end of its input, with status 0.
inline void expect_clean_end(const WatchedRun& run)
{
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
}

// A recording in tests/fixtures/recordings and what its plugin makes of it.
struct RecordingCase {
    const char* recording;
    ExpectedReports expected;
};

inline void PrintTo(const RecordingCase& c, std::ostream* out)
{
    *out << c.recording;
}

inline std::string recording_path(std::string_view recording, std::string_view extension)
{
    return fixture_path("recordings/" + std::string(recording) + std::string(extension));
}

// Feeds the plugin the recording through a pipe, at the pace the encoder
// wrote it (scriptreplay) or all at once, and waits for the plugin to end.
inline void replay_recording(const char* plugin, const RecordingCase& c, bool paced)
{
    if (paced && !program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    const std::string log = recording_path(c.recording, ".log");
    Launch launch{.argv = {plugin}};
    launch.input_command = paced ? "scriptreplay --timing " + shell_quote(recording_path(c.recording, ".timing")) +
                                       " " + shell_quote(log)
                                 : "cat " + shell_quote(log);
    WatchedRun run;
    ASSERT_EQ(start_process(launch, &run), 0);
    ASSERT_TRUE(wait_for_end(&run)) << "the plugin did not end at the end of its input";
    const ProcessRun finished = finish_watched(&run);
    expect_clean_end(run);
    expect_reports(finished.out, c.expected);
    EXPECT_EQ(finished.err, "");
}

// A real encoder run: COMMAND runs in a folder that holds the inputs below.
struct EncoderCase {
    const char* what;
    const char* command;
    bool closes;             // the run ends with the closing line; otherwise it gives no progress
    const char* error_start; // an error report starts so; nullptr when none is due
};

inline void PrintTo(const EncoderCase& c, std::ostream* out)
{
    *out << c.what;
}

// A folder for one test's encoder runs, with 60 s of stereo pink noise
// (pink.wav), 8 kHz noise (pink-8k.wav) and a text file named notawave.wav.
inline std::filesystem::path make_inputs()
{
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-encoder-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return {};
    const ProcessRun made = run_to_end({.shell = "sox -n -r 44100 -c 2 -b 16 pink.wav synth 60 pinknoise && "
                                                 "sox -n -r 8000 -c 2 -b 16 pink-8k.wav synth 2 pinknoise && "
                                                 "echo 'this is not audio' > notawave.wav",
                                        .directory = folder});
    if (!WIFEXITED(made.status) || WEXITSTATUS(made.status) != 0)
        return {};
    return folder;
}

// Runs every case at once, each encoder's console output through a pipe into
// its own plugin, and checks each plugin's reports once it has ended by itself.
inline void run_encoders_through_pipes(const char* encoder, const char* plugin, const std::vector<EncoderCase>& cases)
{
    if (!program_available(encoder) || !program_available("sox"))
        GTEST_SKIP() << encoder << " or sox is not installed";
    const std::filesystem::path folder = make_inputs();
    ASSERT_FALSE(folder.empty()) << "sox could not make the inputs";
    std::vector<WatchedRun> runs(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        Launch launch{.argv = {plugin}, .directory = folder.string()};
        launch.input_command = std::string(cases[i].command) + " 2>&1";
        ASSERT_EQ(start_process(launch, &runs[i]), 0);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(wait_for_end(&runs[i])) << "the plugin did not end at the end of its input";
        const ProcessRun finished = finish_watched(&runs[i]);
        expect_clean_end(runs[i]);
        const PluginOutput decoded = decode_plugin_output(finished.out);
        EXPECT_TRUE(decoded.rejected.empty()) << finished.out;
        if (cases[i].closes) {
            EXPECT_TRUE(valid_rising_progress(decoded.progress, 1.0, 1.0)) << finished.out;
        } else {
            EXPECT_TRUE(decoded.progress.empty()) << finished.out;
        }
        const std::string error = cases[i].error_start ? "E " + std::string(cases[i].error_start) : "E ";
        const bool error_seen = std::any_of(decoded.messages.begin(), decoded.messages.end(),
                                            [&](const std::string& message) { return message.starts_with(error); });
        EXPECT_EQ(error_seen, cases[i].error_start != nullptr) << finished.out;
    }
    std::filesystem::remove_all(folder);
}

// What the tester prints on a poll that finds nothing, and when it drops
// the rest of what it found after the one line it shows.
constexpr std::string_view EMPTY_POLL = "*** No report available from plugin.";
constexpr std::string_view DROPPED = "further bytes from plugin dropped";
constexpr std::string_view ERROR_SHOWN = "Report type : error,";
constexpr std::string_view CLOSING_SHOWN = "Progress : 1.000000";
// The start of the reader's diagnostic for a line that is no valid report.
constexpr std::string_view REJECTED = "*** parse err at";

// Runs every case at once under its own tester, the encoder as the program
// and the plugin beside it, until the tester has shown the closing line's
// 1.0, or the error of an error run, or (where it dropped lines, or neither
// is due) the encoder has ended and the tester found nothing twice. The
// reports shown must be valid and never fall, and show an error for an
// error run alone.
inline void run_encoders_under_tester(const char* encoder, const char* plugin, const std::vector<EncoderCase>& cases)
{
    if (!program_available(encoder) || !program_available("sox"))
        GTEST_SKIP() << encoder << " or sox is not installed";
    const std::filesystem::path folder = make_inputs();
    ASSERT_FALSE(folder.empty()) << "sox could not make the inputs";
    std::vector<WatchedRun> runs(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string ended = "ended-" + std::to_string(i);
        Launch launch = tester_launch(std::string(cases[i].command) + "; touch " + ended, plugin);
        launch.directory = folder.string();
        launch.errors_to_output = true;
        ASSERT_EQ(start_process(launch, &runs[i]), 0);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(wait_for_file(folder / ("ended-" + std::to_string(i))));
        const int empty_before = count_of(output_so_far(runs[i]), EMPTY_POLL);
        EXPECT_TRUE(wait_for_output(&runs[i], [&](std::string_view out) {
            const bool quiet = count_of(out, EMPTY_POLL) >= empty_before + 2;
            if (cases[i].closes)
                return out.find(CLOSING_SHOWN) != std::string_view::npos ||
                       (quiet && out.find(DROPPED) != std::string_view::npos);
            return quiet && (cases[i].error_start == nullptr || out.find(ERROR_SHOWN) != std::string_view::npos);
        }));
        const ProcessRun stopped = stop_watched(&runs[i]);
        const std::vector<double> progress = decoded_progress(stopped.out);
        // A poll shows one line and drops what came with it: a short run's
        // only figure may come with the file's start, and go.
        const bool all_shown = stopped.out.find(DROPPED) == std::string::npos;
        if (cases[i].closes && all_shown) {
            EXPECT_TRUE(valid_rising_progress(progress, 1.0)) << stopped.out;
        } else if (!progress.empty()) {
            EXPECT_TRUE(valid_rising_progress(progress, 0.0)) << stopped.out;
        }
        // The tester shows the first of the error lines, which come in one burst.
        const bool error_shown = stopped.out.find(ERROR_SHOWN) != std::string::npos;
        EXPECT_EQ(error_shown, cases[i].error_start != nullptr) << stopped.out;
        EXPECT_EQ(stopped.out.find(REJECTED), std::string::npos) << stopped.out;
    }
    std::filesystem::remove_all(folder);
}

// A test name made of a recording's file name.
inline std::string recording_test_name(const testing::TestParamInfo<RecordingCase>& info)
{
    std::string name = info.param.recording;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
