// SPDX-License-Identifier: MIT
// The pure parts of the check mode: the command line, what counts as a clean
// run, and plugin text made safe to show.
#include "options.h"
#include "report_decode.h"
#include "run_summary.h"
#include "visible_text.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OptionsCase {
    const char* what;
    std::vector<const char*> args;
    int result;
    bool report_pipe;
    bool until_exit;
};

void PrintTo(const OptionsCase& c, std::ostream* out)
{
    *out << c.what;
}

class TesterCommandLine : public testing::TestWithParam<OptionsCase> {};

TEST_P(TesterCommandLine, TheLastTwoArgumentsAreTheCommands)
{
    std::vector<char*> args;
    for (const char* arg : GetParam().args)
        args.push_back(const_cast<char*>(arg));
    TesterOptions options;
    ASSERT_EQ(read_options(args, &options), GetParam().result);
    if (GetParam().result != 0)
        return;
    EXPECT_EQ(options.report_pipe, GetParam().report_pipe);
    EXPECT_EQ(options.until_exit, GetParam().until_exit);
    EXPECT_STREQ(options.program, args[args.size() - 2]);
    EXPECT_STREQ(options.plugin, args[args.size() - 1]);
}

const OptionsCase OPTIONS_CASES[] = {
    {"two commands", {"flac x.wav", "Vantrel_plugin-flac"}, 0, false, false},
    {"both options", {"--until-exit", "--pipe", "flac x.wav", "plugin"}, 0, true, true},
    {"a command that looks like an option", {"--pipe", "plugin"}, 0, false, false},
    {"one argument", {"flac x.wav"}, -1, false, false},
    {"none", {}, -1, false, false},
    {"an unknown option", {"--fast", "flac x.wav", "plugin"}, -1, false, false},
    {"three commands", {"a", "b", "c"}, -1, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TesterCommandLine, testing::ValuesIn(OPTIONS_CASES));

struct VisibleCase {
    const char* what;
    std::string text;
    std::string shown;
};

void PrintTo(const VisibleCase& c, std::ostream* out)
{
    *out << c.what;
}

class VisibleText : public testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleText, ShowsControlCharactersAsHex)
{
    std::array<char, 64> out{};
    const size_t length = make_visible(GetParam().text, out);
    EXPECT_EQ(std::string(out.data(), length), GetParam().shown);
}

const VisibleCase VISIBLE_CASES[] = {
    {"plain text", "[P 0.5] ok", "[P 0.5] ok"},
    {"clear screen and home", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
    {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
    {"CR, tab, DEL and NUL", std::string("a\r\t\x7f\0b", 6), "a\\x0d\\x09\\x7f\\x00b"},
    {"UTF-8 stays as it is", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
    {"Latin-1 letters stay", "caf\xe9", "caf\xe9"},
    {"CSI alone and in UTF-8", "\x9b" "2J \xc2\x9b" "2J \xc2\xa0", "\\x9b2J \\xc2\\x9b2J \xc2\xa0"},
    {"a cut or overlong character is bytes", "\xe2\x82 \xe0\x82\x9b", "\xe2\\x82 \xe0\\x82\\x9b"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VisibleText, testing::ValuesIn(VISIBLE_CASES));

TEST(VisibleText, StopsBeforeAnEscapeThatWouldNotFitWhole)
{
    std::array<char, 5> out{};
    EXPECT_EQ(std::string(out.data(), make_visible("ab\x1b", out)), "ab") << "\\x1b needs 4 after 2, room is 5";
    EXPECT_EQ(std::string(out.data(), make_visible("abc\xe2\x82\xac", out)), "abc") << "the euro sign goes whole";
}

TEST(VisibleText, PrintsLongTextWithoutCuttingACharacter)
{
    // Printed in pieces: wherever a piece ends, each character stays whole.
    for (size_t before = 250; before < 260; ++before) {
        const std::string text = std::string(before, 'a') + "\xe2\x82\xac\xf0\x9f\x8e\xb5\x1b";
        char* printed = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&printed, &size);
        ASSERT_NE(stream, nullptr);
        print_visible(text, stream);
        std::fclose(stream);
        EXPECT_EQ(std::string(printed, size), text.substr(0, text.size() - 1) + "\\x1b") << before;
        std::free(printed);
    }
}

TEST(CountReport, FlagsProgressBelowTheLastAndCountsEachKind)
{
    RunTally tally;
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.5));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.5)) << "the same figure again is no step back";
    EXPECT_TRUE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.25));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_WARNING, -1.0));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_ERROR, -1.0));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PARSE_ERR, -1.0));
    EXPECT_EQ(tally.progress_reports, 3);
    EXPECT_EQ(tally.backwards, 1);
    EXPECT_EQ(tally.warnings, 1);
    EXPECT_EQ(tally.errors, 1);
    EXPECT_EQ(tally.rejected, 1);
    EXPECT_DOUBLE_EQ(tally.last_progress, 0.25);
}

constexpr int EXITED_ZERO = 0; // a wait status
constexpr int EXITED_ONE = 1 << 8;

struct CleanCase {
    const char* what;
    RunTally tally;
    RunEnd end;
    bool clean;
};

void PrintTo(const CleanCase& c, std::ostream* out)
{
    *out << c.what;
}

RunTally tally_with(void (*change)(RunTally*))
{
    RunTally tally;
    tally.progress_reports = 4;
    tally.last_progress = 1.0;
    tally.polls_while_program_ran = 5;
    tally.outputs_while_program_ran = 4;
    change(&tally);
    return tally;
}

const RunEnd BOTH_EXITED_ZERO{{1, false, true, EXITED_ZERO}, {2, false, true, EXITED_ZERO}, false};

class CleanRun : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanRun, IsCleanOnlyWhenNothingWentWrong)
{
    EXPECT_EQ(run_was_clean(GetParam().tally, GetParam().end), GetParam().clean);
}

const CleanCase CLEAN_CASES[] = {
    {"clean", tally_with([](RunTally*) {}), BOTH_EXITED_ZERO, true},
    {"dropped bytes are no fault", tally_with([](RunTally* t) { t->dropped = 300; }), BOTH_EXITED_ZERO, true},
    {"warnings are no fault", tally_with([](RunTally* t) { t->warnings = 2; }), BOTH_EXITED_ZERO, true},
    {"a program over before the first poll", tally_with([](RunTally* t) { t->polls_while_program_ran = 0; t->outputs_while_program_ran = 0; }), BOTH_EXITED_ZERO, true},
    {"no progress", tally_with([](RunTally* t) { t->progress_reports = 0; }), BOTH_EXITED_ZERO, false},
    {"a rejected line", tally_with([](RunTally* t) { t->rejected = 1; }), BOTH_EXITED_ZERO, false},
    {"a step backwards", tally_with([](RunTally* t) { t->backwards = 1; }), BOTH_EXITED_ZERO, false},
    {"an error report", tally_with([](RunTally* t) { t->errors = 1; }), BOTH_EXITED_ZERO, false},
    {"reports held back while the program ran", tally_with([](RunTally* t) { t->outputs_while_program_ran = 0; }), BOTH_EXITED_ZERO, false},
    {"the program failed", tally_with([](RunTally*) {}), {{1, false, true, EXITED_ONE}, {2, false, true, EXITED_ZERO}, false}, false},
    {"the plugin failed", tally_with([](RunTally*) {}), {{1, false, true, EXITED_ZERO}, {2, false, true, EXITED_ONE}, false}, false},
    {"the plugin crashed", tally_with([](RunTally*) {}), {{1, false, true, EXITED_ZERO}, {2, false, true, SIGSEGV}, false}, false},
    {"the plugin outlived the program", tally_with([](RunTally*) {}), {{1, false, true, EXITED_ZERO}, {2, false, true, SIGTERM}, true}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CleanRun, testing::ValuesIn(CLEAN_CASES));

TEST(Summary, ListsEveryFigureAndHowEachChildEnded)
{
    RunTally tally = tally_with([](RunTally* t) { t->dropped = 42; t->warnings = 1; });
    const RunEnd end{{1, false, true, EXITED_ZERO}, {2, false, true, SIGKILL}, true};
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    print_summary(tally, end, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(text, size), "\n*** Summary\n"
                                       "Reports : progress 4, warning 1, error 0\n"
                                       "Lines rejected : 0\n"
                                       "Steps backwards : 0\n"
                                       "Bytes dropped : 42\n"
                                       "Last progress : 1.000000\n"
                                       "Reports held back until the program ended : no\n"
                                       "Program : exited with status 0\n"
                                       "Plugin : killed by signal 9 (SIGKILL)\n"
                                       "Ended by the tester : a child outlived the grace after the other ended\n"
                                       "Run : not clean\n");
    std::free(text);
}

} // namespace
