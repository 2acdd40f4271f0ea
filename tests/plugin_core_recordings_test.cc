// SPDX-License-Identifier: MIT
// Every recorded encoder run (tests/fixtures/recordings) played back at its
// pace into its plugin through a pipe: only valid report lines, progress
// that never falls, the last report where the encoder ended, the encoder's
// errors and warnings passed on, and the plugin ending by itself with status
// 0 at the end of its input.
#include "encoder_runs.h"
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CoreRecording {
    const char* name;
    std::vector<std::string> plugin;
    double last;  // the last progress reported, NO_PROGRESS when none
    int errors;   // [E ...] reports
    int warnings; // [W ...] reports
};

void PrintTo(const CoreRecording& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<std::string> FLAC{VANTREL_PLUGIN_FLAC};
const std::vector<std::string> MUSEPACK{VANTREL_PLUGIN_MUSEPACK};

const CoreRecording RECORDINGS[] = {
    {"flac-1.2.1-level5", FLAC, 1.0, 0, 0},
    {"flac-1.3.0-level5", FLAC, 1.0, 0, 0},
    {"flac-1.3.0-level8-0cols-crash", FLAC, NO_PROGRESS, 0, 0},
    {"flac-1.3.4-level8", FLAC, 1.0, 0, 0},
    {"flac-1.4.2-level8", FLAC, 1.0, 0, 0},
    {"flac-1.4.2-error-missing", FLAC, NO_PROGRESS, 1, 0},
    {"flac-1.4.2-error-notwave", FLAC, NO_PROGRESS, 1, 1},
    // flac stops at the end of the data and prints no closing line.
    {"flac-1.4.2-warning-truncated", FLAC, 0.19, 0, 1},
    {"flac-1.5.0-level8", FLAC, 1.0, 0, 0},
    {"flac-1.5.0-level8-mono24-96k", FLAC, 1.0, 0, 1},
    // The Musepack plugin's start report is its only progress in a run that never starts.
    {"mpcenc-1.30.1-error-missing", MUSEPACK, 0.0, 1, 0},
    {"mpcenc-1.30.1-error-notwave", MUSEPACK, 0.0, 2, 0},
    {"mpcenc-1.30.1-warning-truncated", MUSEPACK, 1.0, 0, 3},
    {"mpcenc-1.30.1-standard", MUSEPACK, 1.0, 0, 0},
    {"mppenc-1.95z67-standard", MUSEPACK, 1.0, 0, 0},
    {"toolame-0.2l", {VANTREL_PLUGIN_TOOLAME, "side-b-03.mp2", "9188"}, 1.0, 0, 0},
};

// The [E ...] or [W ...] reports among those decoded, by `kind`, 'E' or 'W'.
int messages_of(const PluginOutput& decoded, char kind)
{
    return static_cast<int>(std::count_if(decoded.messages.begin(), decoded.messages.end(),
                                          [kind](const std::string& message) { return message.front() == kind; }));
}

class Recording : public testing::TestWithParam<CoreRecording> {};

TEST_P(Recording, ReplayedThroughAPipeEndsWhereTheEncoderEnded)
{
    if (!program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    const CoreRecording& c = GetParam();
    const std::string stem = fixture_path(std::string("recordings/") + c.name);
    const ProcessRun run = run_to_end({.argv = c.plugin,
                                       .input_command = "scriptreplay --timing " + shell_quote(stem + ".timing") +
                                                        " " + shell_quote(stem + ".log")});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.empty() || run.out.back() == '\n') << "a report line left unfinished";
    const PluginOutput reports = decode_plugin_output(run.out);
    EXPECT_TRUE(reports.rejected.empty()) << run.out;
    if (c.last == NO_PROGRESS) {
        EXPECT_TRUE(reports.progress.empty()) << run.out;
    } else {
        EXPECT_TRUE(valid_rising_progress(reports.progress, c.last, c.last)) << run.out;
    }
    EXPECT_EQ(messages_of(reports, 'E'), c.errors) << run.out;
    EXPECT_EQ(messages_of(reports, 'W'), c.warnings) << run.out;
}

std::string case_name(const testing::TestParamInfo<CoreRecording>& param_info)
{
    std::string name = param_info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Runs, Recording, testing::ValuesIn(RECORDINGS), case_name);

} // namespace
