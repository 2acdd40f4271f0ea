// SPDX-License-Identifier: MIT
#include "report_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// Feeds single lines to parse_report and checks all it gives back: the result code, the progress,
// the message and the diagnostic on standard error. Most cases are rows of one table run through a
// parameterised test, which fills the outputs with junk first so that a value left unwritten shows
// up. The tests after it cover what a row cannot express, namely a buffer too small for the
// message, an empty buffer, and a second call reusing the outputs of the first.
struct ReportCase {
    const char* line;
    int result;
    double progress; // nan where the value must be nan
    const char* message;
    const char* diagnostic;
};

// A nan never compares equal, even to itself, so the test has to ask for it with isnan.
constexpr double NAN_PROGRESS = std::numeric_limits<double>::quiet_NaN();

// A number out of range is still handed back, as with 1.000001, while -1 stands for no number read
// and for every kind other than progress. The number after "at :" is 0 without a bracket, 1 for
// progress, 2 for a warning and 3 for an error. An unknown letter is rejected without a
// diagnostic, though its message is still read. A bare ] ends the report even inside quotes, so
// "cut]here" gives "cut", whereas a backslash keeps the character after it. A missing ] or closing
// quote is accepted.
const ReportCase REPORT_CASES[] = {
    {"[P 0.5]", PLUGIN_MSG_PROGRESS, 0.5, "", ""},
    {"[P0.5]", PLUGIN_MSG_PROGRESS, 0.5, "", ""},
    {"[P 0.420000]\r\n", PLUGIN_MSG_PROGRESS, 0.42, "", ""},
    {"[P 0]", PLUGIN_MSG_PROGRESS, 0.0, "", ""},
    {"[P 1]", PLUGIN_MSG_PROGRESS, 1.0, "", ""},
    {"[P 0.00]\n", PLUGIN_MSG_PROGRESS, 0.0, "", ""},
    {"noise [P 0.5] trailing \"text\"]", PLUGIN_MSG_PROGRESS, 0.5, "", ""},
    {"[P 0.5 \"half way\"]", PLUGIN_MSG_PROGRESS, 0.5, "half way", ""},
    {"[P 0.5] \"after the bracket\"", PLUGIN_MSG_PROGRESS, 0.5, "", ""},
    {"[P 0.5", PLUGIN_MSG_PROGRESS, 0.5, "", ""},
    {"[P 1.000001]", PLUGIN_MSG_PARSE_ERR, 1.000001, "",
     "*** parse err at : 1 : invalid progress : 1.000001\n"},
    {"[P -0.1]", PLUGIN_MSG_PARSE_ERR, -0.1, "", "*** parse err at : 1 : invalid progress : -0.100000\n"},
    {"[P]", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 1 : invalid progress : -1.000000\n"},
    {"[P abc]", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 1 : invalid progress : -1.000000\n"},
    {"[P 0x]", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 1 : invalid progress : -1.000000\n"},
    {"[P inf]", PLUGIN_MSG_PARSE_ERR, INFINITY, "", "*** parse err at : 1 : invalid progress : inf\n"},
    {"[P nan]", PLUGIN_MSG_PARSE_ERR, NAN_PROGRESS, "", "*** parse err at : 1 : invalid progress : nan\n"},
    {"[W \"low disk\"]\r\n", PLUGIN_MSG_WARNING, -1.0, "low disk", ""},
    {"[W 0.3 \"number passed over\"]", PLUGIN_MSG_WARNING, -1.0, "number passed over", ""},
    {"[W \"never closed\r\n", PLUGIN_MSG_WARNING, -1.0, "never closed\r\n", ""},
    {"[W]", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 2 : warning report w/o msg\n"},
    {"[W \"\"]", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 2 : warning report w/o msg\n"},
    {"[E \"cannot open\"]", PLUGIN_MSG_ERROR, -1.0, "cannot open", ""},
    {"[E \"\r\n", PLUGIN_MSG_ERROR, -1.0, "\r\n", ""},
    {"[E]\r\n", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 3 : error report w/o msg\n"},
    {"[E \"say \\\"hi\\\"\"]", PLUGIN_MSG_ERROR, -1.0, "say \"hi\"", ""},
    {"[E \"a\\]b\\\\c\"]", PLUGIN_MSG_ERROR, -1.0, "a]b\\c", ""},
    {"[E \"cut]here\"]", PLUGIN_MSG_ERROR, -1.0, "cut", ""},
    {"[E \"ends in a backslash\\", PLUGIN_MSG_ERROR, -1.0, "ends in a backslash", ""},
    {"[p 0.5]", PLUGIN_MSG_PARSE_ERR, -1.0, "", ""},
    {"[X \"other kind\"]", PLUGIN_MSG_PARSE_ERR, -1.0, "other kind", ""},
    {"[ P 0.5]", PLUGIN_MSG_PARSE_ERR, -1.0, "", ""},
    {"[[P 0.5]", PLUGIN_MSG_PARSE_ERR, -1.0, "", ""},
    {"[", PLUGIN_MSG_PARSE_ERR, -1.0, "", ""},
    {"P 0.5]\n", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 0 : cannot find leading '['\n"},
    {"", PLUGIN_MSG_PARSE_ERR, -1.0, "", "*** parse err at : 0 : cannot find leading '['\n"},
};

class ReportLine : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportLine, GivesResultProgressMessageAndDiagnostic)
{
    const ReportCase& c = GetParam();
    // Neither 123 nor a buffer full of x without a terminator is expected by any row, so
    // parse_report must set both outputs itself, on rejected lines too.
    double progress = 123.0;
    std::array<char, 1024> message{};
    message.fill('x');
    testing::internal::CaptureStderr();
    const int result = parse_report(c.line, &progress, message);
    // Fetching the text also ends the capture, so this comes before the other checks and their
    // failure messages are not swallowed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostic);
    EXPECT_EQ(result, c.result);
    if (std::isnan(c.progress))
        EXPECT_TRUE(std::isnan(progress));
    else
        EXPECT_DOUBLE_EQ(progress, c.progress);
    EXPECT_STREQ(message.data(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportLine, testing::ValuesIn(REPORT_CASES));

TEST(ReportLineBounds, MessageIsCutToTheBufferAndTerminated)
{
    std::array<char, 10> storage{};
    storage.fill('G');
    double progress = 0;
    // The span covers 8 of the 10 bytes and leaves the last two as guards that must keep their G.
    const std::span<char> message(storage.data(), 8);
    EXPECT_EQ(parse_report("[W \"a much longer message\"]", &progress, message), PLUGIN_MSG_WARNING);
    // 7 characters and the terminator fill the 8 bytes, so the text stops after the blank behind
    // "much". The cut does not change the result, which is still a warning.
    EXPECT_STREQ(storage.data(), "a much ");
    EXPECT_EQ(storage[8], 'G');
    EXPECT_EQ(storage[9], 'G');
}

// Whether a warning has words is the line's to say, not the buffer's.
TEST(ReportLineBounds, EmptyBufferIsNeverWritten)
{
    char untouched = 'U';
    double progress = 0;
    // The empty span points at a real byte, so a terminator written without looking at the size
    // would replace the U.
    EXPECT_EQ(parse_report("[W \"x\"]", &progress, std::span<char>(&untouched, 0)), PLUGIN_MSG_WARNING);
    EXPECT_EQ(untouched, 'U');
}

TEST(ReportLineReset, NothingCarriesOverFromTheLastCall)
{
    double progress = 0;
    std::array<char, 64> message{};
    // This call has to succeed and leave 0.5 and "first" behind, or the checks after the second
    // call would prove nothing.
    ASSERT_EQ(parse_report("[P 0.5 \"first\"]", &progress, message), PLUGIN_MSG_PROGRESS);
    // The capture only keeps the expected diagnostic out of the test output; its text is checked
    // in the table.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_report("no report here", &progress, message), PLUGIN_MSG_PARSE_ERR);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(progress, -1.0);
    EXPECT_STREQ(message.data(), "");
}

} // namespace
