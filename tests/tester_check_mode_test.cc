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

// Tests the check mode's functions mostly through tables: each row becomes one run of a
// parameterized test, and a PrintTo beside each row type names the row when it fails. The rows for
// verdicts and summaries start from the good run that tally_with() builds and change only what the
// case is about, so a fault found can be traced to that change. Functions that print are given a
// memory stream, and the text caught there is compared with what is expected.
struct OptionsCase {
    const char* what;
    std::vector<const char*> args;
    int result;
    bool report_pipe;
    bool until_exit;
    // The defaults let a row without a limit or help leave both out; -1 means that no limit was
    // given.
    long long limit_ms = -1;
    bool help = false;
};

// GoogleTest finds this by the type's own namespace, so it has to stay in the same one as
// OptionsCase; without it a failure would show the row's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* out)
{
    *out << c.what;
}

class TesterCommandLine : public testing::TestWithParam<OptionsCase> {};

TEST_P(TesterCommandLine, TheLastTwoArgumentsAreTheCommands)
{
    std::vector<char*> args;
    // The list holds what follows the program's own name, as there is no argv[0] in it. The const
    // is cast away because the arguments go in as char*, the way main receives them.
    for (const char* arg : GetParam().args)
        args.push_back(const_cast<char*>(arg));
    TesterOptions options;
    ASSERT_EQ(read_options(args, &options), GetParam().result);
    // A refused command line ends here: what is left in `options` then is not checked.
    if (GetParam().result != 0)
        return;
    EXPECT_EQ(options.help, GetParam().help);
    // `--help` alone has no commands, and args.size() - 2 below would wrap around with one
    // argument. Help among other options goes on, as its two commands are still there.
    if (options.help && args.size() == 1)
        return;
    EXPECT_EQ(options.report_pipe, GetParam().report_pipe);
    EXPECT_EQ(options.until_exit, GetParam().until_exit);
    EXPECT_EQ(options.limit_ms, GetParam().limit_ms);
    if (options.limit_ms >= 0) {
        // The text is fixed here, not taken from the row: an accepted row with a limit other than
        // 2.5 would need a field of its own for it.
        EXPECT_STREQ(options.limit, "2.5") << "the seconds as given, for the message";
    }
    EXPECT_STREQ(options.program, args[args.size() - 2]);
    EXPECT_STREQ(options.plugin, args[args.size() - 1]);
}

// The last two arguments are the commands whatever they look like, so in `--pipe plugin` the
// program is "--pipe" and no option is set. In `--limit 2.5 plugin` the commands are "2.5" and
// "plugin", which leaves --limit without its seconds, and the line is refused.
const OptionsCase OPTIONS_CASES[] = {
    {"two commands", {"flac x.wav", "Vantrel_plugin-flac"}, 0, false, false},
    {"both options", {"--until-exit", "--pipe", "flac x.wav", "plugin"}, 0, true, true},
    {"a command that looks like an option", {"--pipe", "plugin"}, 0, false, false},
    {"one argument", {"flac x.wav"}, -1, false, false},
    {"none", {}, -1, false, false},
    {"an unknown option", {"--fast", "flac x.wav", "plugin"}, -1, false, false},
    {"three commands", {"a", "b", "c"}, -1, false, false},
    {"a time limit", {"--until-exit", "--limit", "2.5", "flac x.wav", "plugin"}, 0, false, true, 2500},
    {"a time limit that is a command", {"--limit", "2.5", "plugin"}, -1, false, false},
    {"a time limit without its seconds", {"--limit", "flac x.wav", "plugin"}, -1, false, false},
    {"a time limit that is no number", {"--limit", "soon", "flac x.wav", "plugin"}, -1, false, false},
    {"help alone", {"--help"}, 0, false, false, -1, true},
    {"help among the options", {"--pipe", "--help", "flac x.wav", "plugin"}, 0, true, false, -1, true},
    {"help as a command", {"--help", "plugin"}, 0, false, false},
};

// Rows are numbered in the test names by their place in the table, so a row put in the middle
// renames those after it.
INSTANTIATE_TEST_SUITE_P(Cases, TesterCommandLine, testing::ValuesIn(OPTIONS_CASES));

struct SecondsCase {
    const char* text;
    int result;
    // Compared only when `result` is 0; the 0 in the refused rows is a filler.
    long long milliseconds;
};

// The quotes make the empty text and the leading space of " 30" visible in a failure.
void PrintTo(const SecondsCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class LimitSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(LimitSeconds, AreANumberAboveZero)
{
    // No row expects -1, so a reader that reports success without storing a value is caught.
    long long milliseconds = -1;
    ASSERT_EQ(read_seconds(GetParam().text, &milliseconds), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(milliseconds, GetParam().milliseconds);
    }
}

// Digits beyond the milliseconds are cut, not rounded: 1.23456 gives 1234. A number above zero
// still gives at least 1, as 0.0001 shows, so that a tiny limit does not become 0. The largest
// limit is 1000000000 seconds, and one more is refused, as is a number too long for 64 bits.
// Several refused forms, such as "+5", ".5", "1e3" and " 30", are ones strtod would take, so the
// reader has to be stricter than that.
const SecondsCase SECONDS_CASES[] = {
    {"30", 0, 30000},
    {"2.5", 0, 2500},
    {"0.125", 0, 125},
    {"1.23456", 0, 1234},
    {"0.0001", 0, 1},
    {"007", 0, 7000},
    {"1000000000", 0, 1000000000000},
    {"1000000001", -1, 0},
    {"99999999999999999999", -1, 0},
    {"0", -1, 0},
    {"0.000", -1, 0},
    {"", -1, 0},
    {"-5", -1, 0},
    {"+5", -1, 0},
    {"5.", -1, 0},
    {".5", -1, 0},
    {"2,5", -1, 0},
    {"1e3", -1, 0},
    {"30s", -1, 0},
    {" 30", -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, LimitSeconds, testing::ValuesIn(SECONDS_CASES));

struct VisibleCase {
    const char* what;
    // A std::string and not a C string, since one row has a NUL inside its text.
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
    // Each row's shown form has to fit in these 64 bytes, or it would be cut and the comparison
    // fail. The result is taken by the returned length, not up to a terminator.
    std::array<char, 64> out{};
    const size_t length = make_visible(GetParam().text, out);
    EXPECT_EQ(std::string(out.data(), length), GetParam().shown);
}

// Bytes 0x80 to 0x9f are control characters too, so a lone 0x9b is shown as hex, and so are both
// bytes of its UTF-8 form c2 9b; c2 a0 is just past that range and stays. In a broken UTF-8
// sequence each byte is judged alone: e2 stays, 82 becomes hex. The literals are split after \x9b
// because a hex escape would otherwise take in the 2 that follows. The length 6 keeps the text
// behind the NUL.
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
    // The string is built after make_visible has returned, as both arguments are evaluated before
    // the constructor runs, so it reads the buffer already filled.
    EXPECT_EQ(std::string(out.data(), make_visible("ab\x1b", out)), "ab") << "\\x1b needs 4 after 2, room is 5";
    // Three bytes after three need 6, and the room is 5; a cut here would leave a broken character
    // at the end.
    EXPECT_EQ(std::string(out.data(), make_visible("abc\xe2\x82\xac", out)), "abc") << "the euro sign goes whole";
}

TEST(VisibleText, PrintsLongTextWithoutCuttingACharacter)
{
    // Printed in pieces: wherever a piece ends, each character stays whole.
    for (size_t before = 250; before < 260; ++before) {
        // Sliding the start from 250 to 259 puts the three-byte sign, the four-byte sign and the
        // escape at each offset in turn around there, so a piece that ends in that stretch meets
        // them in different places.
        const std::string text = std::string(before, 'a') + "\xe2\x82\xac\xf0\x9f\x8e\xb5\x1b";
        char* printed = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&printed, &size);
        ASSERT_NE(stream, nullptr);
        print_visible(text, stream);
        // The buffer and its size are settled once the stream is closed, so both are read after
        // this; the buffer then belongs to the caller, who frees it.
        std::fclose(stream);
        // All but the final escape character comes out unchanged, and that one as four characters.
        EXPECT_EQ(std::string(printed, size), text.substr(0, text.size() - 1) + "\\x1b") << before;
        std::free(printed);
    }
}

TEST(CountReport, FlagsProgressBelowTheLastAndCountsEachKind)
{
    RunTally tally;
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.5, 10));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.5, 20)) << "the same figure again is no step back";
    // 0.25 follows 0.5, the one step back. It also becomes the new last progress, so what follows
    // is compared with 0.25 and not with the highest figure so far.
    EXPECT_TRUE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.25, 31));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_WARNING, -1.0, 50));
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_ERROR, -1.0, 70));
    // A line that could not be parsed counts as rejected, apart from the errors the plugin itself
    // reports.
    EXPECT_FALSE(count_report(&tally, PLUGIN_MSG_PARSE_ERR, -1.0, 80));
    EXPECT_EQ(tally.progress_reports, 3);
    EXPECT_EQ(tally.backwards, 1);
    EXPECT_EQ(tally.warnings, 1);
    EXPECT_EQ(tally.errors, 1);
    EXPECT_EQ(tally.rejected, 1);
    EXPECT_DOUBLE_EQ(tally.last_progress, 0.25);
    EXPECT_EQ(tally.last_progress_end, 31) << "where the last progress ended, not the last report";
}

// Dropped lines are first gathered on their own, without the tally, and count_dropped() then joins
// the two. The first dropped figure is therefore compared with the tally's last only at the join:
// 0.25 after 0.5 is the step back, while 0.75 after 0.25 is none. The end kept is 40, from the
// last progress line, though an error line ended at 50.
TEST(CountDropped, TakesTheLastDroppedProgressAndWhereItEnded)
{
    RunTally tally;
    ASSERT_FALSE(count_report(&tally, PLUGIN_MSG_PROGRESS, 0.5, 10));
    DroppedReports dropped;
    judge_dropped_line("[P 0.25]", 20, &dropped);
    judge_dropped_line("[W \"low\"]", 30, &dropped);
    judge_dropped_line("[P 0.75]", 40, &dropped);
    judge_dropped_line("[E \"gone\"]", 50, &dropped);
    count_dropped(&tally, dropped);
    EXPECT_EQ(tally.progress_reports, 3);
    EXPECT_EQ(tally.backwards, 1) << "0.25 after 0.5";
    EXPECT_DOUBLE_EQ(tally.last_progress, 0.75);
    EXPECT_EQ(tally.last_progress_end, 40);
    EXPECT_EQ(tally.warnings, 1);
    EXPECT_EQ(tally.errors, 1);
}

constexpr int EXITED_ZERO = 0; // a wait status
// Linux keeps the exit code in the second byte of a wait status and the ending signal in the low
// bits. So 1 << 8 is an exit with 1, and a bare SIGKILL or SIGSEGV in the rows below is a child
// ended by that signal.
constexpr int EXITED_ONE = 1 << 8;

struct VerdictCase {
    const char* what;
    RunTally tally;
    RunEnd end;
    RunVerdict verdict;
    // In the order in which find_faults() stores them; empty for a clean run and for a failure
    // that was expected.
    std::vector<std::string> faults;
};

void PrintTo(const VerdictCase& c, std::ostream* out)
{
    *out << c.what;
}

// A run that went right: four reports, the last 1.0, and its line ends
// beyond the mark of the program's last output.
RunTally tally_with(void (*change)(RunTally*))
{
    RunTally tally;
    tally.progress_reports = 4;
    tally.last_progress = 1.0;
    tally.last_progress_end = 100;
    tally.polls_while_program_ran = 5;
    tally.outputs_while_program_ran = 4;
    tally.program_wrote = true;
    tally.output_mark = 60;
    // Applied last, so that a row can override each figure above. A plain function pointer is
    // enough, as the lambdas in the tables capture nothing.
    change(&tally);
    return tally;
}

// Serves as a change by itself and inside other lambdas, where a row alters more than the errors.
void with_error(RunTally* tally)
{
    tally->errors = 1;
}

// These stand above the tables that copy them: objects in one source file are initialized in the
// order they are defined.
const Child PROGRAM_EXITED_ZERO{1, false, true, EXITED_ZERO};
const Child PROGRAM_EXITED_ONE{1, false, true, EXITED_ONE};
const Child PLUGIN_EXITED_ZERO{2, false, true, EXITED_ZERO};
// The last field tells whether the tester had to end a child that outlived the other; a row that
// sets it expects the fault for it.
const RunEnd BOTH_EXITED_ZERO{PROGRAM_EXITED_ZERO, PLUGIN_EXITED_ZERO, false};
const RunEnd PROGRAM_FAILED{PROGRAM_EXITED_ONE, PLUGIN_EXITED_ZERO, false};

class Verdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, NamesEachFaultAndJudgesTheRunByThem)
{
    std::array<const char*, 8> stored{};
    const size_t count = find_faults(GetParam().tally, GetParam().end, stored);
    // find_faults() returns how many faults there are even when they exceed the room, so the count
    // is checked before it is used to step through `stored`.
    ASSERT_LE(count, stored.size());
    // Turned into strings so that the texts are compared and not the pointers.
    EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.begin() + static_cast<long>(count)), GetParam().faults);
    EXPECT_EQ(judge_run(GetParam().tally, GetParam().end), GetParam().verdict);
}

// The mark is 60, so a last progress ending at 61 came after the program's output and one ending
// at 60 did not. That place matters only for a final 1.0: with 0.2 ending at 9, the one fault is
// that the last progress is not 1.0. An output count of 0 is a fault when there were polls while
// the program ran, not when it was over before the first. An error report waives the progress
// rules but not the others: a rejected line or a crashed plugin still makes the run not clean.
const VerdictCase VERDICT_CASES[] = {
    {"clean", tally_with([](RunTally*) {}), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"dropped bytes are no fault", tally_with([](RunTally* t) { t->dropped = 300; }), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"warnings are no fault", tally_with([](RunTally* t) { t->warnings = 2; }), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"a program over before the first poll", tally_with([](RunTally* t) { t->polls_while_program_ran = 0; t->outputs_while_program_ran = 0; }), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"a program that wrote no text", tally_with([](RunTally* t) { t->program_wrote = false; t->output_mark = 0; t->last_progress_end = 9; }), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"1.0 just beyond the mark", tally_with([](RunTally* t) { t->last_progress_end = 61; }), BOTH_EXITED_ZERO, RunVerdict::CLEAN, {}},
    {"1.0 ending at the mark", tally_with([](RunTally* t) { t->last_progress_end = 60; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"1.0 came before the program's last output"}},
    {"1.0 before the program wrote", tally_with([](RunTally* t) { t->progress_reports = 1; t->last_progress_end = 9; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"1.0 came before the program's last output"}},
    {"last progress 0.2", tally_with([](RunTally* t) { t->last_progress = 0.2; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the last progress is not 1.0"}},
    {"last progress 0.2, before the last output", tally_with([](RunTally* t) { t->last_progress = 0.2; t->last_progress_end = 9; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the last progress is not 1.0"}},
    {"no progress", tally_with([](RunTally* t) { t->progress_reports = 0; t->last_progress = -1.0; t->last_progress_end = -1; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the plugin reported no progress"}},
    {"a rejected line", tally_with([](RunTally* t) { t->rejected = 1; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the plugin wrote lines that are no report"}},
    {"a step backwards", tally_with([](RunTally* t) { t->backwards = 1; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"progress went backwards"}},
    {"reports held back while the program ran", tally_with([](RunTally* t) { t->outputs_while_program_ran = 0; }), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the plugin held its reports back until the program ended"}},
    {"the program failed without an error report", tally_with([](RunTally*) {}), PROGRAM_FAILED, RunVerdict::NOT_CLEAN, {"the program failed, but the plugin reported no error"}},
    {"the program was killed without an error report", tally_with([](RunTally*) {}), {{1, false, true, SIGKILL}, PLUGIN_EXITED_ZERO, false}, RunVerdict::NOT_CLEAN, {"the program failed, but the plugin reported no error"}},
    {"the plugin failed", tally_with([](RunTally*) {}), {PROGRAM_EXITED_ZERO, {2, false, true, EXITED_ONE}, false}, RunVerdict::NOT_CLEAN, {"the plugin did not end by itself with status 0"}},
    {"the plugin crashed", tally_with([](RunTally*) {}), {PROGRAM_EXITED_ZERO, {2, false, true, SIGSEGV}, false}, RunVerdict::NOT_CLEAN, {"the plugin did not end by itself with status 0"}},
    {"the plugin outlived the program", tally_with([](RunTally*) {}), {PROGRAM_EXITED_ZERO, {2, false, true, SIGTERM}, true}, RunVerdict::NOT_CLEAN, {"the plugin did not end by itself with status 0", "the tester ended a child that outlived the other"}},
    // An error report: the run is judged by it, whatever its progress.
    {"an error for a program that failed", tally_with(with_error), PROGRAM_FAILED, RunVerdict::FAILED_AS_EXPECTED, {}},
    {"an error before any progress", tally_with([](RunTally* t) { with_error(t); t->progress_reports = 0; t->last_progress = -1.0; }), PROGRAM_FAILED, RunVerdict::FAILED_AS_EXPECTED, {}},
    {"an error and progress stopped at 0.2", tally_with([](RunTally* t) { with_error(t); t->last_progress = 0.2; t->last_progress_end = 9; }), PROGRAM_FAILED, RunVerdict::FAILED_AS_EXPECTED, {}},
    {"an error for a program that exited 0", tally_with(with_error), BOTH_EXITED_ZERO, RunVerdict::NOT_CLEAN, {"the plugin reported an error, but the program exited with status 0"}},
    {"an error with a rejected line", tally_with([](RunTally* t) { with_error(t); t->rejected = 2; }), PROGRAM_FAILED, RunVerdict::NOT_CLEAN, {"the plugin wrote lines that are no report"}},
    {"an error from a plugin that crashed", tally_with(with_error), {PROGRAM_EXITED_ONE, {2, false, true, SIGSEGV}, false}, RunVerdict::NOT_CLEAN, {"the plugin did not end by itself with status 0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Verdict, testing::ValuesIn(VERDICT_CASES));

TEST(FaultList, CountsFaultsBeyondTheRoomGiven)
{
    // Three faults at once for a single place: the count still says 3, and the place holds the
    // first in the order of checking.
    RunTally tally = tally_with([](RunTally* t) { t->rejected = 1; t->backwards = 1; t->last_progress = 0.5; });
    std::array<const char*, 1> stored{};
    EXPECT_EQ(find_faults(tally, BOTH_EXITED_ZERO, stored), 3u);
    EXPECT_STREQ(stored[0], "the plugin wrote lines that are no report");
}

TEST(Summary, ListsEveryFigureAndHowEachChildEnded)
{
    RunTally tally = tally_with([](RunTally* t) { t->dropped = 42; t->warnings = 1; });
    // A plugin killed by a signal and a child ended by the tester are two separate faults, so the
    // summary has a line for each.
    const RunEnd end{{1, false, true, EXITED_ZERO}, {2, false, true, SIGKILL}, true};
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    print_summary(tally, end, stream);
    std::fclose(stream);
    // The whole text is compared, so a change to any label or to the order of lines shows up here.
    // The 42 dropped bytes and the warning are listed but bring no fault line. The last progress
    // counts as after the output because 100 is beyond the mark 60.
    EXPECT_EQ(std::string(text, size), "\n*** Summary\n"
                                       "Reports : progress 4, warning 1, error 0\n"
                                       "Lines rejected : 0\n"
                                       "Steps backwards : 0\n"
                                       "Bytes dropped : 42\n"
                                       "Last progress : 1.000000\n"
                                       "Last progress after the program's last output : yes\n"
                                       "Reports held back until the program ended : no\n"
                                       "Program : exited with status 0\n"
                                       "Plugin : killed by signal 9 (SIGKILL)\n"
                                       "Ended by the tester : a child outlived the grace after the other ended\n"
                                       "Fault : the plugin did not end by itself with status 0\n"
                                       "Fault : the tester ended a child that outlived the other\n"
                                       "Run : not clean\n");
    std::free(text);
}

struct SummaryEndCase {
    const char* what;
    RunTally tally;
    RunEnd end;
    std::vector<std::string> lines; // in this order, among the summary's
};

void PrintTo(const SummaryEndCase& c, std::ostream* out)
{
    *out << c.what;
}

class SummaryEnd : public testing::TestWithParam<SummaryEndCase> {};

TEST_P(SummaryEnd, SaysWhereTheLastProgressCameAndHowTheRunWasJudged)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    print_summary(GetParam().tally, GetParam().end, stream);
    std::fclose(stream);
    const std::string summary(text, size);
    // Freed before the checks below, because a failing ASSERT returns from the test at once.
    std::free(text);
    size_t from = 0;
    for (const std::string& line : GetParam().lines) {
        // The newlines on both sides make this match whole lines, not a part of a longer one.
        const size_t at = summary.find("\n" + line + "\n", from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << summary;
        // Steps past the newline before the line but not the one after it, which the next search
        // needs when the wanted lines are neighbours. Going forward only is also what checks their
        // order.
        from = at + 1;
    }
}

// The escape character in the program's last line has to come out as \x1b, since that text goes to
// the terminal as well. In the last row last_progress is still 1.0 from tally_with(), yet the
// summary says none: the number of progress reports decides, not the figure left in the tally.
const SummaryEndCase SUMMARY_END_CASES[] = {
    {"1.0 before the last output",
     tally_with([](RunTally* t) { t->last_progress_end = 9; t->program_last_line = "x.wav: wrote \x1b[1m4096"; }),
     BOTH_EXITED_ZERO,
     {"Last progress : 1.000000", "Last progress after the program's last output : no",
      "Program's last line : x.wav: wrote \\x1b[1m4096", "Fault : 1.0 came before the program's last output",
      "Run : not clean"}},
    {"a program that wrote no text", tally_with([](RunTally* t) { t->program_wrote = false; }), BOTH_EXITED_ZERO,
     {"Last progress after the program's last output : the program wrote no text", "Run : clean"}},
    {"an error for a program that failed", tally_with([](RunTally* t) { with_error(t); t->progress_reports = 0; }),
     PROGRAM_FAILED,
     {"Reports : progress 0, warning 0, error 1", "Last progress : none", "Program : exited with status 1",
      "Run : failed as expected, the plugin reported the program's failure"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SummaryEnd, testing::ValuesIn(SUMMARY_END_CASES));

} // namespace
