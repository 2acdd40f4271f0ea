// SPDX-License-Identifier: MIT
// Each plugin binary fed input no encoder writes: binary noise, NUL bytes
// among records, one endless line, real records between bursts of noise.
// It must keep running, print nothing but valid report lines and keep its
// memory, however much it is given.
#include "fault_process.h"
#include "process_harness.h"
#include "report_decode.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <string>
#include <tuple>

namespace {

using std::chrono::milliseconds;

struct Plugin {
    const char* name;
    std::string command;
    bool starts_with_error; // a bad total: one error report comes first
};

const Plugin PLUGINS[] = {
    {"flac", "exec " + shell_quote(VANTREL_PLUGIN_FLAC), false},
    {"musepack", "exec " + shell_quote(VANTREL_PLUGIN_MUSEPACK), false},
    {"toolame", "exec " + shell_quote(VANTREL_PLUGIN_TOOLAME) + " x 9188", false},
    {"toolame_bad_total", "exec " + shell_quote(VANTREL_PLUGIN_TOOLAME) + " x abc", true},
};

std::string recordings()
{
    std::string paths;
    for (const char* name : {"flac-1.4.2-level8.log", "flac-1.2.1-level5.log", "mpcenc-1.30.1-standard.log",
                             "toolame-0.2l.log"})
        paths += " " + shell_quote(fixture_path(std::string("recordings/") + name));
    return paths;
}

struct Input {
    const char* name;
    std::string command; // writes the input, without end, into the plugin
};

const Input INPUTS[] = {
    {"binary_noise", "exec cat /dev/urandom"},
    {"nul_bytes_among_records",
     "while :; do printf '\\0\\0[ 100]\\r\\0x.wav: 50%% complete\\0\\r 45.5   93.6 kbps\\0\\b\\b7%%\\0'; done"},
    {"one_endless_line", "yes 9 | tr -d '\\n'"},
    {"records_among_noise", "while :; do cat" + recordings() + "; head -c 5000 /dev/urandom; done"},
};

// Checks every line the plugin printed as the tester would read it.
void expect_only_valid_reports(const std::string& out, bool starts_with_error)
{
    ASSERT_TRUE(out.empty() || out.back() == '\n') << "a report line left unfinished";
    size_t line_number = 0;
    for (size_t start = 0; start < out.size(); ++line_number) {
        const size_t end = out.find('\n', start) + 1;
        const std::string line = out.substr(start, end - start);
        start = end;
        double progress = -1.0;
        std::array<char, 1024> message{};
        testing::internal::CaptureStderr();
        const int result = parse_report(line.c_str(), &progress, message);
        testing::internal::GetCapturedStderr();
        const int expected = starts_with_error && line_number == 0 ? PLUGIN_MSG_ERROR : PLUGIN_MSG_PROGRESS;
        EXPECT_EQ(result, expected) << "line " << line_number << ": " << line;
    }
    if (starts_with_error) {
        EXPECT_EQ(line_number, 1u) << "a plugin with a bad total reports nothing after its error: " << out;
    }
}

class PluginInput : public testing::TestWithParam<std::tuple<Plugin, Input>> {};

TEST_P(PluginInput, KeepsRunningPrintsOnlyValidReportsAndKeepsItsMemory)
{
    const auto& [plugin, input] = GetParam();
    WatchedRun run;
    ASSERT_TRUE(start_watched(plugin.command, input.command, &run));
    std::this_thread::sleep_for(milliseconds(1500));
    const long rss_early = memory_kib(run.pid, "VmRSS");
    std::this_thread::sleep_for(milliseconds(3500));
    const long rss_late = memory_kib(run.pid, "VmRSS");
    const long peak = memory_kib(run.pid, "VmHWM");
    const long bytes_read = proc_number(run.pid, "io", "rchar");
    const bool alive = still_running(&run);
    const ProcessRun result = stop_watched(&run);

    // Kept in the test report (--gtest_output=json) for the record of a run.
    RecordProperty("bytes_read", std::to_string(bytes_read));
    RecordProperty("rss_kib", std::to_string(rss_late));
    EXPECT_TRUE(alive) << "the plugin ended: " << result.status;
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGINT) << result.status;
    EXPECT_EQ(result.err, "") << "a plugin never writes on standard error";
    expect_only_valid_reports(result.out, plugin.starts_with_error);
    constexpr long megabyte = 1 << 20;
    EXPECT_GE(bytes_read, megabyte) << "the plugin was not given much";
    ASSERT_GT(rss_early, 0);
    // The input in between runs to megabytes; a plugin that kept any of it
    // would show.
    constexpr long flat_margin_kib = 1024;
    EXPECT_LE(rss_late, rss_early + flat_margin_kib) << "VmRSS grew from " << rss_early << " kB";
    EXPECT_LE(peak, rss_early + flat_margin_kib) << "VmHWM " << peak << " kB";
}

std::string case_name(const testing::TestParamInfo<PluginInput::ParamType>& param_info)
{
    return std::string(std::get<0>(param_info.param).name) + "_" + std::get<1>(param_info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginInput, testing::Combine(testing::ValuesIn(PLUGINS), testing::ValuesIn(INPUTS)),
                         case_name);

} // namespace
