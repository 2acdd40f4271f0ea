// SPDX-License-Identifier: MIT
// The tester binary run as a user runs it, with tiny shell commands standing
// in for the encoder and the plugin. Each run ends by itself (--until-exit)
// or once the test has seen what it waits for.
#include "process_harness.h"
#include "tester_gates.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the tester as a child process and judges it from outside, by its exit status, its decoded
// reports on standard output and its echoes and diagnostics on standard error. Most runs use
// --until-exit and are collected whole. The run that would go on polling is watched until enough
// has appeared and is then interrupted. Since a poll shows a single line, a test that needs two
// reports holds the second behind a gate until the first has been seen.
constexpr std::string_view SYNTAX_MESSAGE =
    "Syntax: Vantrel_plugin_tester \"program command with args\" \"plugin command\"\n";
constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";
constexpr std::string_view PARSE_ERR = "*** PLUGIN_MSG_PARSE_ERR returned\n";
constexpr std::string_view ECHO = "*** Output read from plugin : ";

// The tester, ended by itself once the run is over.
Launch until_exit(std::string_view program, std::string_view plugin)
{
    // The options come first and the two commands last. Standard error is kept apart from standard
    // output here, because the tests look for echoes in one and reports in the other.
    return Launch{.argv = {VANTREL_TESTER, "--until-exit", std::string(program), std::string(plugin)}};
}

struct ArgumentCase {
    const char* what;
    // The arguments after the tester's own name; "TOUCH" is replaced by a command that creates the
    // marker file.
    std::vector<std::string> args;
};

void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    *out << c.what;
}

class TesterArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(TesterArguments, WrongOnesPrintTheSyntaxAndStartNothing)
{
    // The process id keeps test processes that run at the same time from seeing each other's
    // marker.
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("vantrel-started-" + std::to_string(getpid()));
    std::vector<std::string> argv = {VANTREL_TESTER};
    // Either command would leave the marker behind if it ran, so a missing file shows that neither
    // the program nor the plugin was started.
    for (const std::string& arg : GetParam().args)
        argv.push_back(arg == "TOUCH" ? "touch " + marker.string() : arg);
    const ProcessRun run = run_to_end(Launch{.argv = argv});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
    EXPECT_EQ(run.err, SYNTAX_MESSAGE);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a child was started";
    std::filesystem::remove(marker);
}

// In the last case the first touch command stands where the seconds belong, which leaves only one
// command after it.
INSTANTIATE_TEST_SUITE_P(Cases, TesterArguments,
                         testing::Values(ArgumentCase{"none", {}}, ArgumentCase{"one", {"TOUCH"}},
                                         ArgumentCase{"three", {"TOUCH", "TOUCH", "TOUCH"}},
                                         ArgumentCase{"an unknown option", {"--quick", "TOUCH", "TOUCH"}},
                                         ArgumentCase{"a time limit of 0", {"--limit", "0", "TOUCH", "TOUCH"}},
                                         ArgumentCase{"a time limit that is no number", {"--limit", "1m", "TOUCH", "TOUCH"}},
                                         ArgumentCase{"a time limit without its seconds", {"--limit", "TOUCH", "TOUCH"}}));

TEST(Tester, ShowsOneReportThenNoReportAtEveryLaterPoll)
{
    // The sleep keeps the plugin alive and silent after its one line, so later polls find nothing
    // to read, and it lasts far longer than the test waits.
    const std::string plugin = "printf '[P 0.25]\\n'; exec sleep 600";
    WatchedRun watched;
    ASSERT_EQ(start_process(tester_launch("true", plugin), &watched), 0);
    // Two empty polls are awaited, so that the message is seen to repeat and not just to follow
    // the report once.
    EXPECT_TRUE(wait_for_errors(&watched, [](std::string_view err) { return count_of(err, NO_REPORT) >= 2; }));
    const ProcessRun run = stop_watched(&watched);
    // Finding the text at position 0 with rfind is a test for a prefix; whatever follows is left
    // open, since the number of polls varies.
    EXPECT_EQ(run.out.rfind("***Executing \"true\"\nwith plugin \"" + plugin + "\"\n"
                            "\nReport type : progress, Progress : 0.250000,\nMsg : \n\n",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(run.err.rfind(std::string(ECHO).append("[P 0.25]\r\n").append(NO_REPORT), 0), 0u)
        << "the echo keeps the terminal's CR LF: " << run.err;
    // Each empty poll gives both messages, so equal counts also mean that the line which decoded
    // added no parse error.
    EXPECT_EQ(count_of(run.err, NO_REPORT), count_of(run.err, PARSE_ERR));
    // Without --until-exit the run has no end of its own, and its status shows the SIGINT that
    // stopped it.
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT);
}

class TesterGated : public GatedTest {};

TEST_F(TesterGated, DecodesWarningAndErrorReports)
{
    WatchedRun run;
    // The second line waits at gate 1. Printed together with the first, it could land in the same
    // poll and be dropped instead of shown.
    ASSERT_EQ(start_process(until_exit("true", gated_lines({"[W \"disk \\\"nearly\\\" full\"]", "[E \"gave up\"]"})),
                            &run),
              0);
    // The figure passed to the condition is not needed, as there is only one gate to open.
    EXPECT_TRUE(pass_gates(&run, 1, [](std::string_view out, int) { return count_of(out, "Report type : ") >= 1; }));
    const ProcessRun result = finish_watched(&run);
    EXPECT_NE(result.out.find("Report type : warning,\nMsg : disk \"nearly\" full\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Report type : error,\nMsg : gave up\n"), std::string::npos) << result.out;
}

// Turns each line of input into a warning report, and ends with its input.
constexpr const char* WARN_EACH_LINE =
    "while IFS= read -r line; do printf '[W \"%s\"]\\n' \"${line%$'\\r'}\"; done";

TEST_F(TesterGated, ProgramOutputAndErrorBothReachThePlugin)
{
    // The gate lies between the two streams, so each line gets a poll of its own and neither can
    // hide the other.
    const std::string program = "echo to-stdout; " + wait_at(1) + "echo to-stderr >&2";
    WatchedRun run;
    ASSERT_EQ(start_process(until_exit(program, WARN_EACH_LINE), &run), 0);
    EXPECT_TRUE(pass_gates(&run, 1, [](std::string_view out, int) { return count_of(out, "Msg : to-stdout") >= 1; }));
    const ProcessRun result = finish_watched(&run);
    EXPECT_NE(result.out.find("Msg : to-stderr\n"), std::string::npos) << result.out;
}

TEST(Tester, RejectedLineIsEchoedDiagnosedAndReported)
{
    // 1.5 reads as a number but lies above the highest progress of 1, so the line is rejected for
    // its value, not its form.
    const ProcessRun run = run_to_end(until_exit("true", "printf '[P 1.5]\\n'"));
    EXPECT_NE(run.err.find(std::string(ECHO) + "[P 1.5]\r\n"
                                               "*** parse err at : 1 : invalid progress : 1.500000\n"
                                               "*** PLUGIN_MSG_PARSE_ERR returned\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(decoded_progress(run.out).size(), 0u);
}

TEST(Tester, ShowsOneLinePerPollAndSaysWhatItDropped)
{
    const ProcessRun run = run_to_end(until_exit("true", "printf '[P 0.1]\\n[P 0.2]\\n[P 0.3]\\n'"));
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.1}) << run.out;
    // Each line is 7 characters plus the terminal's CR LF, 9 bytes, so the two lines behind the
    // first make 18.
    EXPECT_NE(run.err.find(std::string(ECHO) + "[P 0.1]\r\n*** 18 further bytes from plugin dropped\n"),
              std::string::npos)
        << run.err;
}

TEST(Tester, PluginStandardErrorIsTheTesters)
{
    const ProcessRun run = run_to_end(until_exit("true", "echo plugin speaking >&2"));
    EXPECT_NE(run.err.find("plugin speaking\n"), std::string::npos) << run.err;
}

TEST(Tester, CommandsMayHoldPipesAndQuotes)
{
    // The program's terminal turns "A B" and its newline into "A B" with CR LF. The plugin's read
    // takes off only the LF, so the CR ends up inside the quoted message and is shown as \x0d.
    const ProcessRun run = run_to_end(until_exit("printf 'a b\\n' | tr a-z A-Z", "read -r x; printf '[W \"%s\"]\\n' \"$x\""));
    EXPECT_NE(run.out.find("Msg : A B\\x0d\n"), std::string::npos) << "the terminal's CR is shown, not sent: " << run.out;
}

} // namespace
