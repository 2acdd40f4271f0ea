// SPDX-License-Identifier: MIT
// The TooLAME plugin's command line and record parser, fed what TooLAME 0.2l
// prints.
#include "record_replay.h"
#include "registry.h"
#include "toolame.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

// Fractions expected below are the counter divided by this 400, so 100 gives 0.25.
constexpr PluginArguments TOTAL_400{400};

// The fraction is compared only for RECORD_FIGURE; in rows of another kind its 0.0 is a filler
// that nothing checks.
struct RecordCase {
    const char* what;
    std::string_view record;
    RecordKind kind;
    double fraction;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its text
// instead of dumping the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.what;
}

// A counter equal to the total is still a figure, 400/400 = 1.0, but 410 is refused rather than
// clamped to 1. Where two counters stand in a record the last wins: 20/400 = 0.05. Brackets count
// only around digits, with or without blanks before them, so a sign, blanks alone or a missing
// bracket give nothing.
const RecordCase RECORD_CASES[] = {
    {"a counter", "[ 100]", RECORD_FIGURE, 0.25},
    {"a counter without blanks", "[100]", RECORD_FIGURE, 0.25},
    {"the counter at the total", "[ 400]", RECORD_FIGURE, 1.0},
    {"a counter above the total", "[ 410]", RECORD_NOTHING, 0.0},
    {"a counter at 0", "[   0]", RECORD_FIGURE, 0.0},
    {"a counter after other text", "encode_init: done [  20]", RECORD_FIGURE, 0.05},
    {"the last of two counters", "[  10] [  20]", RECORD_FIGURE, 0.05},
    {"a counter not yet closed", "[  10", RECORD_NOTHING, 0.0},
    {"the tail of a counter", "10]", RECORD_NOTHING, 0.0},
    {"a sign in the brackets", "[ -10]", RECORD_NOTHING, 0.0},
    {"blanks alone", "[    ]", RECORD_NOTHING, 0.0},
    {"a banner line in brackets", "[De-emph:Off\tCopyright:No\tOriginal:No\tCRC:Off]", RECORD_NOTHING, 0.0},
    {"the end of the run", "Hit end of audio data", RECORD_CLOSING, 0.0},
    {"the summary", "Avg slots/frame = 626.939; b/smp = 4.35; br = 192.000 kbps", RECORD_NOTHING, 0.0},
};

class ToolameRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(ToolameRecord, SaysWhatTheRecordIs)
{
    const RecordCase& c = GetParam();
    const RecordReading reading = toolame::parse_record(c.record, TOTAL_400);
    EXPECT_EQ(reading.kind, c.kind);
    if (c.kind == RECORD_FIGURE) {
        EXPECT_DOUBLE_EQ(reading.fraction, c.fraction);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ToolameRecord, testing::ValuesIn(RECORD_CASES));

// The counter is looked for many places at a time: one at every place of
// a long record, among bytes that look like the end of one (brackets,
// digits, a bracket after each digit), is found, and a false one after it
// is passed over.
TEST(ToolameRecordCounter, IsFoundAtEveryPlaceOfALongRecord)
{
    // Each filler tempts the search in its own way: "]" and "4]" look like a counter's end without
    // its start, "4" puts digits right against the brackets, and the blank is the plain case.
    for (const std::string_view filler : {"]"sv, "4"sv, "4]"sv, " "sv}) {
        std::string pattern;
        while (pattern.size() < 200)
            pattern += filler;
        // The bound is inclusive, so the counter also stands after all 200 filler bytes, directly
        // before the closing "9]". That "9]" ends like a counter but has no opening bracket of its
        // own, so a search from the back must go on past it to reach 100/400 = 0.25.
        for (size_t at = 0; at <= pattern.size(); ++at) {
            const std::string record = pattern.substr(0, at) + "[ 100]" + pattern.substr(at) + "9]";
            const RecordReading reading = toolame::parse_record(record, TOTAL_400);
            EXPECT_EQ(reading.kind, RECORD_FIGURE) << "after " << at << " bytes of " << filler;
            EXPECT_DOUBLE_EQ(reading.fraction, 0.25) << "after " << at << " bytes of " << filler;
        }
    }
}

TEST(ToolameRecordError, IsPassedOn)
{
    const RecordReading reading = toolame::parse_record("Could not open file 'x.wav'", TOTAL_400);
    EXPECT_EQ(reading.kind, RECORD_ERROR);
    EXPECT_EQ(reading.message, "Could not open file 'x.wav'");
}

// Runs the argument reader on `words` as a command line after the program's name.
int read_command_line(std::vector<std::string> words, PluginArguments* arguments, std::string* error)
{
    // The words are taken by value because argv needs writable char pointers, and these stay valid
    // until the function returns.
    std::vector<char*> argv{const_cast<char*>("Vantrel_plugin-toolame")};
    for (std::string& word : words)
        argv.push_back(word.data());
    // As in main, a null pointer ends argv and is not counted, hence the size() - 1 passed as the
    // count.
    argv.push_back(nullptr);
    std::array<char, ARGUMENT_ERROR_BYTES> room{};
    const RegistryRow* row = find_registry_row("Vantrel_plugin-toolame");
    // -2 is neither the 0 nor the -1 that the tests expect, so a plugin missing from the registry
    // fails them instead of passing for a bad argument.
    if (row == nullptr)
        return -2;
    std::string_view said;
    // The message comes back as a view that may point into room, which ends with this function, so
    // it is copied into the caller's string before returning.
    const int result =
        toolame::read_arguments(row->plugin, static_cast<int>(argv.size() - 1), argv.data(), arguments, room, &said);
    *error = said;
    return result;
}

TEST(ToolameArguments, TakeTheTotalFromTheSecond)
{
    PluginArguments arguments;
    std::string error;
    // The first word, "x", has no say in the total. The second is read as far as it is a number: "
    // +12 frames" gives 12 despite the blank, the sign and the text behind it.
    ASSERT_EQ(read_command_line({"x", "9188"}, &arguments, &error), 0);
    EXPECT_EQ(arguments.total, 9188);
    ASSERT_EQ(read_command_line({"x", " +12 frames"}, &arguments, &error), 0);
    EXPECT_EQ(arguments.total, 12);
}

TEST(ToolameArguments, ABadTotalSaysWhatIsWrong)
{
    struct BadCase {
        std::vector<std::string> words;
        std::string_view says;
    };
    // Only the start of each message is compared, so the usage text after it is spelled out just
    // once, in the first row. There the command line holds the program's name alone; a word that
    // is no usable total is quoted back.
    const BadCase cases[] = {
        {{}, "no total frame count given; usage: Vantrel_plugin-toolame ANY TOTAL_FRAMES"},
        {{"x"}, "no total frame count given"},
        {{"x", "many"}, "total frame count \"many\" is not a number above 0"},
        {{"x", "0"}, "total frame count \"0\" is not a number above 0"},
        {{"x", "-5"}, "total frame count \"-5\" is not a number above 0"},
    };
    for (const BadCase& c : cases) {
        PluginArguments arguments;
        std::string error;
        EXPECT_EQ(read_command_line(c.words, &arguments, &error), -1);
        EXPECT_TRUE(error.starts_with(c.says)) << error;
    }
}

TEST(ToolameOutput, AnyCounterCountsWhateverTheSizeOfTheRead)
{
    // Counters written one at a time, each read on its own.
    EXPECT_EQ(replay_lines(toolame::parse_record, {"[  10]\r", "[  20]\r", "[  30]\r"}, TOTAL_400),
              "[P 0.025000]\n[P 0.050000]\n[P 0.075000]\n");
    // One read that brings several counters gives one report, of the last complete one: 30/400 =
    // 0.075. The unclosed "[  4" adds nothing.
    EXPECT_EQ(replay_lines(toolame::parse_record, {"[  10]\r[  20]\r[  30]\r[  4"}, TOTAL_400), "[P 0.075000]\n");
}

TEST(ToolameOutput, TheEndOfTheRunGivesItWholeAtOnce)
{
    // Both records arrive in one read, so the closing one decides the report: 1.0 is printed, and
    // the 390/400 = 0.975 before it is not.
    EXPECT_EQ(replay_lines(toolame::parse_record, {"[ 390]\r\nHit end of audio data\r\n"}, TOTAL_400),
              "[P 1.000000]\n");
}

TEST(ToolameOutput, ACounterCutAtAnyOffsetIsReportedOnceComplete)
{
    EXPECT_TRUE(reported_once_complete(toolame::parse_record, "[ 100]\r", TOTAL_400));
    EXPECT_TRUE(reported_once_complete(toolame::parse_record, "Hit end of audio data\r", TOTAL_400));
}

} // namespace
