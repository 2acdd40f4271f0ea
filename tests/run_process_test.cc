// SPDX-License-Identifier: MIT
// vantrel-run as a user runs it: real encoders on a pipe, JSON, errors,
// signals, and the bar on a terminal.
#include "host_encoders.h"
#include "process_harness.h"
#include "tester_output.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string PATH_WITH_PLUGINS = std::string("PATH=") + VANTREL_PLUGIN_DIR + ":" + std::getenv("PATH");

Launch run_launch(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VANTREL_RUN);
    return Launch{.argv = arguments, .environment = {PATH_WITH_PLUGINS}};
}

std::vector<std::string> with_encoder(std::vector<std::string> options, const std::vector<std::string>& encoder)
{
    options.emplace_back("--");
    options.insert(options.end(), encoder.begin(), encoder.end());
    return options;
}

// Reads each output line as a report; counts the lines that are none.
std::vector<double> progress_lines(std::string_view out, int* invalid)
{
    std::vector<double> values;
    while (!out.empty()) {
        const size_t end = out.find('\n');
        const std::string_view line = out.substr(0, end);
        out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
        vantrel_report report{};
        const int kind = vantrel_read_report(line.data(), line.size(), &report, nullptr, 0);
        if (kind == VANTREL_PROGRESS)
            values.push_back(report.progress);
        else if (kind == VANTREL_REJECTED)
            ++*invalid;
    }
    return values;
}

[[nodiscard]] bool exited_with(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class RunEncoder : public testing::TestWithParam<EncoderCase> {
protected:
    TempFolder folder;
};

TEST_P(RunEncoder, PrintsRisingReportLinesAndEndsWithTheEncodersStatus)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    const std::string in = make_wav(folder, c.seconds);
    ASSERT_FALSE(in.empty());
    const ProcessRun run = run_to_end(run_launch(with_encoder({}, encoder_words(c, in, folder.file("out")))));
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
    int invalid = 0;
    EXPECT_TRUE(valid_rising_progress(progress_lines(run.out, &invalid), 0.5)) << run.out;
    EXPECT_EQ(invalid, 0) << run.out;
}

TEST_P(RunEncoder, MissingInputPassesOnTheEncodersErrorAndStatus)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    const std::vector<std::string> words = encoder_words(c, folder.file("missing.wav"), folder.file("out"));
    const ProcessRun alone = run_to_end(Launch{.argv = words});
    ASSERT_TRUE(WIFEXITED(alone.status) && WEXITSTATUS(alone.status) != 0);
    const ProcessRun run = run_to_end(run_launch(with_encoder({}, words)));
    EXPECT_TRUE(exited_with(run.status, WEXITSTATUS(alone.status))) << run.status;
    EXPECT_NE(run.err.find("missing.wav"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Encoders, RunEncoder, testing::ValuesIn(ENCODER_CASES),
                         [](const testing::TestParamInfo<EncoderCase>& param) { return param.param.encoder; });

class RunProgram : public testing::Test {
protected:
    TempFolder folder;
};

TEST_F(RunProgram, JsonGivesOneObjectPerReportAndOneAtTheEnd)
{
    const std::string plugin = folder.file("plugin.sh");
    std::ofstream(plugin) << "#!/bin/sh\nprintf '[P 0.5]\\n[W \"low disk\"]\\nnoise\\n'\n";
    std::filesystem::permissions(plugin, std::filesystem::perms::owner_all);
    const ProcessRun run = run_to_end(run_launch({"--json", "--plugin", plugin, "--", "true"}));
    EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
    EXPECT_EQ(run.out, "{\"kind\":\"progress\",\"progress\":0.500000}\n"
                       "{\"kind\":\"warning\",\"message\":\"low disk\"}\n"
                       "{\"kind\":\"end\",\"exit_status\":0}\n");
}

TEST_F(RunProgram, AnEncoderEndedByASignalGives128AndTheSignal)
{
    const ProcessRun run = run_to_end(run_launch({"--json", "--plugin", "cat", "--", "sh", "-c", "kill -KILL $$"}));
    EXPECT_TRUE(exited_with(run.status, 128 + SIGKILL)) << run.status;
    EXPECT_EQ(run.out, "{\"kind\":\"end\",\"exit_status\":137,\"signal\":9}\n");
}

TEST_F(RunProgram, TheEncoderReadsVantrelRunsStandardInput)
{
    Launch launch = run_launch({"--plugin", "cat", "--", "sh", "-c", "read line && test \"$line\" = hello"});
    launch.input_command = "echo hello";
    EXPECT_TRUE(exited_with(run_to_end(launch).status, 0));
    launch.input_command = "echo goodbye";
    EXPECT_TRUE(exited_with(run_to_end(launch).status, 1));
}

// With --stdout the encoder's data goes to vantrel-run's standard output,
// byte for byte as the encoder alone writes it, and the reports to standard
// error; without it, a command that writes to standard output is refused.
TEST_F(RunProgram, TheEncodersStandardOutputPassesThroughWholeWithStdout)
{
    const std::vector<std::vector<std::string>> commands = {{"lame", "{in}", "-"},
                                                            {"flac", "-c", "{in}"}};
    for (std::vector<std::string> command : commands) {
        if (!program_available(command[0]))
            GTEST_SKIP() << command[0] << " is not installed";
        const std::string in = make_wav(folder, 3);
        if (in.empty())
            GTEST_SKIP() << "sox could not make an input";
        for (std::string& word : command)
            word = word == "{in}" ? in : word;
        std::string words;
        for (const std::string& word : command)
            words += " " + shell_quote(word);
        const std::string alone = folder.file(command[0] + "-alone");
        const std::string through = folder.file(command[0] + "-through");
        ASSERT_TRUE(exited_with(run_to_end(Launch{.shell = words.substr(1) + " >" + alone}).status, 0));
        const std::string run_command = shell_quote(VANTREL_RUN) + " --stdout --" + words + " >" + through;
        const ProcessRun run = run_to_end(Launch{.shell = run_command, .environment = {PATH_WITH_PLUGINS}});
        EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
        EXPECT_GT(std::filesystem::file_size(alone), 10000U);
        EXPECT_TRUE(exited_with(run_to_end(Launch{.shell = "cmp " + alone + " " + through}).status, 0)) << command[0];
        int invalid = 0;
        EXPECT_TRUE(valid_rising_progress(progress_lines(run.err, &invalid), 0.5)) << run.err;
        // Without --stdout the data would go to the encoder's terminal.
        const ProcessRun refused = run_to_end(Launch{.shell = shell_quote(VANTREL_RUN) + " --" + words + " >" + through,
                                                     .environment = {PATH_WITH_PLUGINS}});
        EXPECT_TRUE(exited_with(refused.status, 2)) << refused.status;
        EXPECT_NE(refused.err.find("give --stdout"), std::string::npos) << refused.err;
    }
}

TEST_F(RunProgram, RefusesABadCommandLineOrAnUnknownEncoder)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"flac", "x.wav"}, "vantrel-run: unknown option flac\nusage: vantrel-run "},
        {{"--", "sox", "x.wav"}, "vantrel-run: no plugin follows sox in /"},
        {{"--plugin", "cat", "--", "/nonexistent/encoder"},
         "vantrel-run: /nonexistent/encoder: No such file or directory\n"},
    };
    for (const auto& [arguments, error] : cases) {
        const ProcessRun run = run_to_end(run_launch(arguments));
        EXPECT_FALSE(exited_with(run.status, 0));
        EXPECT_EQ(run.err.find(error), 0U) << run.err;
    }
}

// VANTREL_PLUGIN_TABLE names the table; each failure says which file or
// encoder; the table's plugins are found beside it, whatever PATH holds.
TEST_F(RunProgram, TheTableIsTheEnvironmentsOrTheInstalledOneAndItsPluginsAreFoundBesideIt)
{
    const std::string missing = folder.file("missing");
    const std::string table = folder.file("table");
    std::ofstream(table) << "sh 0.5 /bin/cat\n";
    std::ofstream(folder.file("script")) << "echo 50%\n";
    struct Case {
        std::string table;
        std::vector<std::string> encoder;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {missing, {"flac", "x.wav"}, 2, "vantrel-run: " + missing + ": No such file or directory\n"},
        {table, {"flac", "x.wav"}, 2, "vantrel-run: no plugin follows flac in " + table + "; name one with --plugin\n"},
        {table, {"sh", folder.file("script")}, 0, ""},
    };
    for (const Case& c : cases) {
        Launch launch = run_launch(with_encoder({}, c.encoder));
        launch.environment = {"VANTREL_PLUGIN_TABLE=" + c.table, "PATH=/usr/bin:/bin"};
        const ProcessRun run = run_to_end(launch);
        EXPECT_TRUE(exited_with(run.status, c.status)) << run.status << run.err;
        EXPECT_EQ(run.err, c.err);
    }
    // The installed table, with the kit's programs off PATH.
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const std::string in = make_wav(folder, 2);
    Launch launch = run_launch({"--", "flac", "-f", "-o", folder.file("out.flac"), in});
    launch.environment = {"PATH=/usr/bin:/bin"};
    const ProcessRun run = run_to_end(launch);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
    int invalid = 0;
    EXPECT_TRUE(valid_rising_progress(progress_lines(run.out, &invalid), 0.5)) << run.out << run.err;
}

// Signals that end vantrel-run end its run first; SIGKILL, which it cannot
// catch, closes its end of the keeper's socket, and the keeper ends the run.
class RunSignal : public testing::TestWithParam<int> {
protected:
    TempFolder folder;
};

TEST_P(RunSignal, MidRunLeavesNoProcess)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const int signal_number = GetParam();
    const std::string in = make_wav(folder, 600);
    ASSERT_FALSE(in.empty());
    WatchedRun run;
    ASSERT_EQ(start_process(run_launch({"--", "flac", "-8", "-f", "-o", folder.file("out.flac"), in}), &run), 0);
    ASSERT_TRUE(wait_for_output(&run, [](std::string_view out) { return out.find("[P ") != std::string_view::npos; }));
    // The keeper, the encoder and the plugin.
    const std::vector<pid_t> run_processes = descendants_of(run.pid);
    ASSERT_EQ(run_processes.size(), 3U);
    ASSERT_EQ(kill(run.pid, signal_number), 0);
    ASSERT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal_number) << run.status;
    EXPECT_TRUE(wait_until([&] { return all_gone(run_processes); }));
    stop_watched(&run);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

// On a terminal: here the library's own, with vantrel-run in the encoder's
// seat, so that the library keeps what vantrel-run drew.
TEST_F(RunProgram, DrawsABarOnATerminal)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const std::string in = make_wav(folder, 600);
    ASSERT_FALSE(in.empty());
    setenv("PATH", PATH_WITH_PLUGINS.c_str() + 5, 1);
    const std::string out = folder.file("out.flac");
    const std::array<const char*, 9> encoder = {VANTREL_RUN, "--", "flac", "-8", "-f", "-o", out.c_str(), in.c_str(), nullptr};
    const std::array<const char*, 4> plugin = {"sh", "-c", "cat >/dev/null", nullptr};
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.data();
    options.plugin_argv = plugin.data();
    vantrel_run* run = nullptr;
    ASSERT_EQ(vantrel_run_start(&options, &run), 0);
    pollfd ready{vantrel_run_fd(run), POLLIN, 0};
    EXPECT_TRUE(wait_until([&] {
        poll(&ready, 1, 100);
        return vantrel_run_next(run, nullptr, nullptr, 0) == VANTREL_RUN_ENDED;
    }));
    vantrel_outcome outcome{};
    vantrel_run_outcome(run, &outcome, nullptr, 0);
    EXPECT_EQ(outcome.exit_status, 0);
    std::array<char, 4096> lines{};
    vantrel_run_encoder_lines(run, lines.data(), lines.size());
    vantrel_run_free(run);
    // The last bar drawn, on the library's 80 columns, the last kept free.
    const std::string bar = lines.data();
    EXPECT_EQ(bar.size(), 80U) << bar;
    EXPECT_EQ(bar.find('['), 0U) << bar;
    EXPECT_NE(bar.find("% "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" elapsed, "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" left\n"), std::string::npos) << bar;
}

} // namespace
