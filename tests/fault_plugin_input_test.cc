// SPDX-License-Identifier: MIT
// Each plugin binary fed endless input no encoder writes: binary noise, NUL
// bytes among records, one endless line, real records between bursts of
// noise. It must keep running, print nothing but valid report lines and keep
// its memory, however much it is given.
#include "process_harness.h"
#include "report_line.h"

#include <gtest/gtest.h>


#include <array>
#include <string>
#include <tuple>

namespace {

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

// Checks every line the plugin printed as a host would read it: noise may
// hold words an encoder uses for its errors, so any valid kind will do.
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
        if (starts_with_error && line_number == 0) {
            EXPECT_EQ(result, PLUGIN_MSG_ERROR) << line;
        } else {
            EXPECT_NE(result, PLUGIN_MSG_PARSE_ERR) << "line " << line_number << ": " << line;
        }
    }
    if (starts_with_error) {
        EXPECT_EQ(line_number, 1u) << "a plugin with a bad total reports nothing after its error: " << out;
    }
}

class PluginInput : public testing::TestWithParam<std::tuple<Plugin, Input>> {};

// Waits until the plugin has read `bytes` of its input.
bool wait_for_bytes_read(WatchedRun* run, long bytes)
{
    return wait_until([&] { return proc_number(run->pid, "io", "rchar") >= bytes || !still_running(run); }) &&
           still_running(run);
}

TEST_P(PluginInput, KeepsRunningPrintsOnlyValidReportsAndKeepsItsMemory)
{
    const auto& [plugin, input] = GetParam();
    WatchedRun run;
    ASSERT_EQ(start_process({.shell = plugin.command, .input_command = input.command}, &run), 0);
    constexpr long megabyte = 1 << 20;
    ASSERT_TRUE(wait_for_bytes_read(&run, megabyte)) << "the plugin ended early: " << run.status;
    const long rss_early = memory_kib(run.pid, "VmRSS");
    // Megabytes more: a plugin that kept any of it would show.
    const bool alive = wait_for_bytes_read(&run, 16 * megabyte);
    const long rss_late = memory_kib(run.pid, "VmRSS");
    const long peak = memory_kib(run.pid, "VmHWM");
    const ProcessRun result = stop_watched(&run);

    EXPECT_TRUE(alive) << "the plugin ended: " << result.status;
    EXPECT_EQ(result.err, "") << "a plugin never writes on standard error";
    expect_only_valid_reports(result.out, plugin.starts_with_error);
    ASSERT_GT(rss_early, 0);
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
