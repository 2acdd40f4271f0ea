// SPDX-License-Identifier: MIT
// The tester binary run as a user runs it, with tiny shell commands standing
// in for the encoder and the plugin, and stopped with SIGINT to its process
// group as Ctrl-C stops it.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr std::string_view SYNTAX_MESSAGE =
    "Syntax: Vantrel_plugin_tester \"program command with args\" \"plugin command\"\n";
constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";
constexpr std::string_view PARSE_ERR = "*** PLUGIN_MSG_PARSE_ERR returned\n";

struct ArgumentCase {
    const char* what;
    std::vector<std::string> args;
};

void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    *out << c.what;
}

class TesterArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(TesterArguments, WrongCountPrintsTheSyntaxAndStartsNothing)
{
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("vantrel-started-" + std::to_string(getpid()));
    std::vector<std::string> argv = {VANTREL_TESTER};
    for (const std::string& arg : GetParam().args)
        argv.push_back(arg == "TOUCH" ? "touch " + marker.string() : arg);
    const ProcessRun run = run_process(argv, milliseconds(3000));
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
    EXPECT_EQ(run.err, SYNTAX_MESSAGE);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a child was started";
    std::filesystem::remove(marker);
}

INSTANTIATE_TEST_SUITE_P(Cases, TesterArguments,
                         testing::Values(ArgumentCase{"none", {}}, ArgumentCase{"one", {"TOUCH"}},
                                         ArgumentCase{"three", {"TOUCH", "TOUCH", "TOUCH"}}));

TEST(Tester, ShowsOneReportThenNoReportAtEveryLaterPoll)
{
    const std::string plugin = "printf '[P 0.25]\\n'; sleep 5";
    const ProcessRun run = run_tester("true", plugin, milliseconds(1700));
    EXPECT_EQ(run.out.rfind("***Executing \"true\"\nwith plugin \"" + plugin + "\"\n"
                            "\nReport type : progress, Progress : 0.250000,\nMsg : \n\n",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(run.err.rfind(std::string("*** Output read from plugin : [P 0.25]\r\n").append(NO_REPORT), 0), 0u)
        << "the echo keeps the terminal's CR LF: " << run.err;
    EXPECT_GE(count_of(run.err, NO_REPORT), 2);
    EXPECT_EQ(count_of(run.err, NO_REPORT), count_of(run.err, PARSE_ERR));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT);
}

TEST(Tester, DecodesWarningAndErrorReports)
{
    const ProcessRun run = run_tester(
        "true", "printf '[W \"disk \\\\\"nearly\\\\\" full\"]\\n'; sleep 0.5; printf '[E \"gave up\"]\\n'; sleep 5",
        milliseconds(1800));
    EXPECT_NE(run.out.find("Report type : warning,\nMsg : disk \"nearly\" full\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Report type : error,\nMsg : gave up\n"), std::string::npos) << run.out;
}

TEST(Tester, RejectedLineIsEchoedDiagnosedAndReported)
{
    const ProcessRun run = run_tester("true", "printf '[P 1.5]\\n'; sleep 5", milliseconds(1200));
    EXPECT_NE(run.err.find("*** Output read from plugin : [P 1.5]\r\n"
                           "*** parse err at : 1 : invalid progress : 1.500000\n"
                           "*** PLUGIN_MSG_PARSE_ERR returned\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(decoded_progress(run.out).size(), 0u);
}

TEST(Tester, ShowsOneLinePerPollAndSaysWhatItDropped)
{
    const ProcessRun run = run_tester("true", "printf '[P 0.1]\\n[P 0.2]\\n[P 0.3]\\n'; sleep 5", milliseconds(1700));
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.1}) << run.out;
    EXPECT_NE(run.err.find("*** Output read from plugin : [P 0.1]\r\n*** 18 further bytes from plugin dropped\n"),
              std::string::npos)
        << run.err;
}

TEST(Tester, WaitsForTheRestOfALineThatHasBegun)
{
    const ProcessRun run = run_tester("true", "printf '[P 0.'; sleep 0.8; printf '5]\\n'; sleep 5", milliseconds(1800));
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.5}) << run.out;
}

TEST(Tester, ProgramOutputAndErrorBothReachThePlugin)
{
    const std::string wrap_each_line = "while read -r line; do printf '[W \"%s\"]\\n' \"${line%$'\\r'}\"; sleep 0.6; done";
    const ProcessRun run = run_tester("echo to-stdout; sleep 0.2; echo to-stderr >&2", wrap_each_line,
                                      milliseconds(2200));
    EXPECT_NE(run.out.find("Msg : to-stdout\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Msg : to-stderr\n"), std::string::npos) << run.out;
}

TEST(Tester, PluginStandardErrorIsTheTesters)
{
    const ProcessRun run = run_tester("true", "echo plugin speaking >&2; sleep 5", milliseconds(800));
    EXPECT_NE(run.err.find("plugin speaking\n"), std::string::npos) << run.err;
}

TEST(Tester, CommandsMayHoldPipesAndQuotes)
{
    const ProcessRun run = run_tester("printf 'a b\\n' | tr a-z A-Z", "read -r x; printf '[W \"%s\"]\\n' \"$x\"; sleep 5",
                                      milliseconds(1200));
    EXPECT_NE(run.out.find("Msg : A B\\x0d\n"), std::string::npos) << "the terminal's CR is shown, not sent: " << run.out;
}

} // namespace
