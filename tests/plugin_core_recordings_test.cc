// SPDX-License-Identifier: MIT
// Every recorded encoder run (tests/fixtures/recordings) played back at its
// pace into its plugin through a pipe: only valid report lines, progress
// that never falls, the last report where the encoder ended, the encoder's
// errors and warnings passed on, and the plugin ending by itself with status
// 0 at the end of its input.
#include "process_harness.h"
#include "report_line.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double NO_PROGRESS = -1.0;

struct RecordingCase {
    const char* name;
    std::vector<std::string> plugin;
    double last;  // the last progress reported, NO_PROGRESS when none
    int errors;   // [E ...] reports
    int warnings; // [W ...] reports
};

void PrintTo(const RecordingCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<std::string> FLAC{VANTREL_PLUGIN_FLAC};
const std::vector<std::string> MUSEPACK{VANTREL_PLUGIN_MUSEPACK};

const RecordingCase RECORDINGS[] = {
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

// The kinds of the lines in `out`, each read back as a host reads it; a
// line that is no valid report fails the test.
struct ReadBack {
    std::vector<double> progress;
    int errors = 0;
    int warnings = 0;
};

ReadBack read_back(const std::string& out)
{
    ReadBack reports;
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "a report line left unfinished";
    for (size_t start = 0; start < out.size();) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start + 1);
        start = end == std::string::npos ? out.size() : end + 1;
        double progress = -1.0;
        std::array<char, 1024> message{};
        switch (parse_report(line.c_str(), &progress, message)) {
        case PLUGIN_MSG_PROGRESS:
            reports.progress.push_back(progress);
            break;
        case PLUGIN_MSG_WARNING:
            ++reports.warnings;
            break;
        case PLUGIN_MSG_ERROR:
            ++reports.errors;
            break;
        default:
            ADD_FAILURE() << "not a valid report: " << line;
        }
    }
    return reports;
}

class Recording : public testing::TestWithParam<RecordingCase> {};

TEST_P(Recording, ReplayedThroughAPipeEndsWhereTheEncoderEnded)
{
    if (!program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    const RecordingCase& c = GetParam();
    const std::string stem = fixture_path(std::string("recordings/") + c.name);
    const ProcessRun run = run_to_end({.argv = c.plugin,
                                       .input_command = "scriptreplay --timing " + shell_quote(stem + ".timing") +
                                                        " " + shell_quote(stem + ".log")});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
    EXPECT_EQ(run.err, "");
    const ReadBack reports = read_back(run.out);
    if (c.last == NO_PROGRESS) {
        EXPECT_TRUE(reports.progress.empty()) << run.out;
    } else {
        EXPECT_TRUE(valid_rising_progress(reports.progress, c.last, c.last)) << run.out;
    }
    EXPECT_EQ(reports.errors, c.errors) << run.out;
    EXPECT_EQ(reports.warnings, c.warnings) << run.out;
}

std::string case_name(const testing::TestParamInfo<RecordingCase>& param_info)
{
    std::string name = param_info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Runs, Recording, testing::ValuesIn(RECORDINGS), case_name);

} // namespace
