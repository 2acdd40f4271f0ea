// SPDX-License-Identifier: MIT
// What a poll shows of awkward plugin output, with the real tester and
// shell stand-ins for the plugin.
#include "process_harness.h"
#include "tester_gates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

constexpr std::string_view ECHO = "*** Output read from plugin : ";
constexpr std::string_view UNFINISHED = "*** Output read from plugin, no newline yet : ";
constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";

// Every poll says what it found: a line, a line without its newline yet, or nothing.
int polls_in(std::string_view out)
{
    return count_of(out, ECHO) + count_of(out, UNFINISHED) + count_of(out, NO_REPORT);
}

class TesterPolls : public GatedTest {};

TEST_F(TesterPolls, AHalfLineGetsAPollEveryIntervalAndIsDecodedOnceItEnds)
{
    const std::string plugin = "printf '[P 0.5'; " + wait_at(1) + "printf ']\\n'";
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.argv = {VANTREL_TESTER, "--until-exit", "true", plugin}, .errors_to_output = true},
                            &run),
              0);
    EXPECT_TRUE(wait_for_output(&run, [](std::string_view out) { return count_of(out, UNFINISHED) >= 3; }))
        << output_so_far(run);
    const std::string waiting = output_so_far(run);
    EXPECT_GE(count_of(waiting, UNFINISHED), polls_in(waiting) - 1)
        << "every poll after the one it arrived in shows the half line: " << waiting;
    EXPECT_NE(waiting.find(std::string(UNFINISHED) + "[P 0.5\n"), std::string::npos) << waiting;
    EXPECT_EQ(count_of(waiting, "Report type : "), 0) << "half a line is not decoded";
    open_gate(1);
    const ProcessRun result = finish_watched(&run);
    EXPECT_EQ(decoded_progress(result.out), std::vector<double>{0.5}) << result.out;
    EXPECT_NE(result.out.find(std::string(ECHO) + "[P 0.5]\r\n"), std::string::npos) << result.out;
}

struct BurstCase {
    const char* what;
    const char* option;
    int bytes_per_line; // as the tester reads them: a terminal adds a CR
};

void PrintTo(const BurstCase& c, std::ostream* out)
{
    *out << c.what;
}

class TesterBurst : public testing::TestWithParam<BurstCase> {};

// 100 lines of 50 bytes at once: one is shown per poll, and every other byte
// is counted as dropped, none read as the start of a line.
TEST_P(TesterBurst, IsCountedWhole)
{
    const std::string plugin = "line=\"[P 0.5 \\\"$(printf '%039d' 0)\\\"]\"; for i in {1..100}; do echo \"$line\"; done";
    const ProcessRun run =
        run_to_end(Launch{.argv = {VANTREL_TESTER, "--until-exit", GetParam().option, "true", plugin}});
    const int shown = static_cast<int>(decoded_progress(run.out).size());
    EXPECT_GE(shown, 1);
    EXPECT_NE(run.out.find("Lines rejected : 0\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("Bytes dropped : " + std::to_string(100 * GetParam().bytes_per_line -
                                                                shown * GetParam().bytes_per_line) + "\n"),
              std::string::npos)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Channels, TesterBurst,
                         testing::Values(BurstCase{"on a terminal", "--until-exit", 51},
                                         BurstCase{"on a pipe", "--pipe", 50}));

TEST_F(TesterPolls, ControlCharactersInPluginOutputAreShownEscaped)
{
    const std::string plugin = "printf '[W \"\\033[31mred\\033[0m\"]\\033]0;owned\\007\\n'";
    const ProcessRun run = run_to_end(Launch{.argv = {VANTREL_TESTER, "--until-exit", "true", plugin}});
    EXPECT_NE(run.err.find(std::string(ECHO) + "[W \"\\x1b[31mred\\x1b[0m\"]\\x1b]0;owned\\x07\r\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("Msg : \\x1b[31mred\\x1b[0m\n"), std::string::npos) << run.out;
    EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    EXPECT_EQ((run.out + run.err).find('\x07'), std::string::npos);
}

// The tester reads its plugin's output whenever it is ready and shows one
// line a poll: a plugin that prints a megabyte at once, some fifty times
// what a terminal holds, is done with it within the first polls, and every
// byte but the lines shown is counted as dropped.
TEST_F(TesterPolls, APluginThatPrintsAFloodIsNeverHeldUpByThePolls)
{
    constexpr int LINES = 125000;
    constexpr int BYTES_PER_LINE = 9; // as the tester reads them: a terminal adds a CR
    const std::filesystem::path flooded = gates.path() / "flooded";
    const std::string plugin = "yes '[P 0.5]' | head -n " + std::to_string(LINES) + "; touch " +
                               flooded.string() + "; " + wait_at(1) + "true";
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.argv = {VANTREL_TESTER, "--until-exit", "true", plugin}, .errors_to_output = true},
                            &run),
              0);
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(flooded) || !still_running(&run); }));
    const std::string flooding = output_so_far(run);
    EXPECT_LE(polls_in(flooding), 2) << "the flood waited for the polls";
    open_gate(1);
    const ProcessRun result = finish_watched(&run);
    const int shown = static_cast<int>(decoded_progress(result.out).size());
    EXPECT_GE(shown, 1);
    EXPECT_NE(result.out.find("Bytes dropped : " + std::to_string((LINES - shown) * BYTES_PER_LINE) + "\n"), std::string::npos)
        << result.out;
}

} // namespace
