// SPDX-License-Identifier: MIT
// What to report: the newest figure when a report is due, never the same
// twice in a row, the closing line at once, messages as they come; in a
// command of several files, each file's start, progress of the whole
// command, and 1.0 only once the command is done.
#include "follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds hand-made readings to the follow functions and checks what they ask to have reported.
// follow_record either keeps a figure waiting or asks at once for progress or a message, and
// take_due_figure later hands over the waiting figure. Both work on one FollowState, so the order
// of calls within a test matters. The tests for several files are scripts of steps that play()
// runs on a single state and turns into text to compare.
RecordReading figure(double fraction)
{
    return {RECORD_FIGURE, fraction, {}};
}

// The fraction is 0.0, yet tests expect 1.0 from this reading: the end of a run comes from the
// kind, not from the number.
constexpr RecordReading CLOSING{RECORD_CLOSING, 0.0, {}};

// Follows `reading`, which must ask for nothing at once.
void follow_quietly(FollowState* state, const RecordReading& reading)
{
    double fraction = -1.0;
    // A figure passed here is not lost: if it is accepted, it waits in the state for
    // take_due_figure.
    EXPECT_EQ(follow_record(state, reading, &fraction), FOLLOW_NOTHING);
}

// Newest means last followed, not highest: after 0.1, 0.3 and 0.2 the report is 0.2.
TEST(Follow, ReportsTheNewestFigureWhenDue)
{
    FollowState state;
    double fraction = -1.0;
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    follow_quietly(&state, figure(0.1));
    follow_quietly(&state, figure(0.3));
    follow_quietly(&state, figure(0.2));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.2);
    // Taking a figure uses it up, so a second report with no record in between has nothing to
    // send.
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
}

TEST(Follow, NeverReportsTheSameFigureTwiceInARow)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.5));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    follow_quietly(&state, figure(0.5));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    // 0.6 is replaced before a report is due, so 0.5 is still the last figure sent and is held
    // back. The comparison is with what went out, not with the last figure followed.
    follow_quietly(&state, figure(0.6));
    follow_quietly(&state, figure(0.5));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
}

TEST(Follow, PassesOverAnythingButAFraction)
{
    FollowState state;
    double fraction = -1.0;
    // NaN fails every ordered comparison, so a check that only rejects values below 0 or above 1
    // would let it through; the range has to be tested for what it accepts.
    for (const double odd : {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
        follow_quietly(&state, figure(odd));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    // 0.0 is a valid fraction and must not be confused with nothing reported yet.
    follow_quietly(&state, figure(0.0));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.0);
}

TEST(Follow, TheClosingLineGivesTheWholeRunOnceAndEndsTheFigures)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.9));
    // The waiting 0.9 is dropped: 1.0 goes out at once in its place, and the next due report finds
    // nothing.
    ASSERT_EQ(follow_record(&state, CLOSING, &fraction), FOLLOW_PROGRESS);
    EXPECT_EQ(fraction, 1.0);
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    follow_quietly(&state, CLOSING);
    follow_quietly(&state, figure(0.2));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
}

TEST(Follow, TheClosingLineAfterAReportedWholeRunGivesNothing)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(1.0));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    // The check is inside follow_quietly: 1.0 has already gone out, so the closing line must not
    // ask for it again.
    follow_quietly(&state, CLOSING);
}

TEST(Follow, MessagesGoOutAtOnceAndLeaveTheFigureWaiting)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.4));
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "low disk"}, &fraction), FOLLOW_MESSAGE);
    EXPECT_EQ(follow_record(&state, {RECORD_ERROR, 0.0, "cannot open"}, &fraction), FOLLOW_MESSAGE);
    // An error without text asks for nothing, as there is no message to send.
    follow_quietly(&state, {RECORD_ERROR, 0.0, ""});
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.4);
}

// oggenc on a full disk prints its error, then "Done encoding file" over the cut file.
TEST(Follow, AfterAnErrorNeitherFiguresNorTheClosingLineAreReported)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.35));
    EXPECT_EQ(follow_record(&state, {RECORD_ERROR, 0.0, "write failed"}, &fraction), FOLLOW_MESSAGE);
    follow_quietly(&state, figure(0.5));
    follow_quietly(&state, CLOSING);
    // 0.35 was read before the error and still goes out; the 0.5 read after it must not have
    // replaced it.
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.35);
    follow_quietly(&state, figure(1.0));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    // An error stops figures and the closing line, but later messages still pass.
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "and more"}, &fraction), FOLLOW_MESSAGE);
}

// Unlike an error, a warning must not block the 1.0 of the closing line.
TEST(Follow, AWarningLeavesTheRunToComplete)
{
    FollowState state;
    double fraction = -1.0;
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "header length"}, &fraction), FOLLOW_MESSAGE);
    follow_quietly(&state, figure(0.5));
    ASSERT_EQ(follow_record(&state, CLOSING, &fraction), FOLLOW_PROGRESS);
    EXPECT_EQ(fraction, 1.0);
}

// A growing record has no end yet, so what looks like a closing line or an error may turn into
// something else, and a message would be sent cut short.
TEST(Follow, AGrowingRecordGivesOnlyItsFigure)
{
    FollowState state;
    double fraction = -1.0;
    follow_growing_record(&state, CLOSING);
    follow_growing_record(&state, {RECORD_ERROR, 0.0, "cut sho"});
    // Had the closing reading been taken, the run would be over and the 0.3 below would be
    // ignored.
    EXPECT_FALSE(state.closed);
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    follow_growing_record(&state, figure(0.3));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.3);
}

// One step of a command's output as the core meets it: "file NAME" (a
// record that names NAME), "figure X", "closing", "error", "due" (a report
// is due) or "end" (the input ends). Returns what is printed: "F place/count
// NAME", "E" and "P fraction" (two decimals).
std::vector<std::string> play(int64_t inputs, const std::vector<std::string>& steps)
{
    // inputs is the number of files announced for the command, 0 when they are not counted.
    FollowState state = follow_state_for(inputs);
    std::vector<std::string> printed;
    char text[64];
    for (const std::string& step : steps) {
        // Set anew for each step, so a fraction from an earlier step cannot be printed again.
        double fraction = -1.0;
        bool progress = false;
        if (step.starts_with("file ")) {
            int64_t count = -1;
            std::string_view name;
            // substr(5) drops "file ". A result of 0 means a new file has started; otherwise the
            // name changes nothing and no line is printed.
            if (follow_file(&state, std::string_view(step).substr(5), &count, &name) == 0) {
                // The name is a view with no terminator of its own, hence the length given to
                // %.*s. The place is read from the state after follow_file has updated it.
                std::snprintf(text, sizeof text, "F %lld/%lld %.*s", static_cast<long long>(state.place),
                              static_cast<long long>(count), static_cast<int>(name.size()), name.data());
                printed.emplace_back(text);
            }
        } else if (step.starts_with("figure ")) {
            progress = follow_record(&state, figure(std::stod(step.substr(7))), &fraction) == FOLLOW_PROGRESS;
        } else if (step == "closing") {
            progress = follow_record(&state, CLOSING, &fraction) == FOLLOW_PROGRESS;
        } else if (step == "error") {
            if (follow_record(&state, {RECORD_ERROR, 0.0, "failed"}, &fraction) == FOLLOW_MESSAGE)
                printed.emplace_back("E");
        } else if (step == "due") {
            progress = take_due_figure(&state, &fraction) == 0;
        } else if (step == "end") {
            progress = take_input_end(&state, &fraction) == 0;
        } else {
            // Without this, a misspelt step would be skipped and its case would test less than it
            // seems to.
            ADD_FAILURE() << "no such step: " << step;
        }
        // Shared by "figure", "closing", "due" and "end", so the expected text does not show which
        // of them gave the progress; only the order does.
        if (progress) {
            std::snprintf(text, sizeof text, "P %.2f", fraction);
            printed.emplace_back(text);
        }
    }
    return printed;
}

struct SeveralFilesCase {
    const char* what;
    // 0 for a command whose files are not counted, which then print as "F 1/0".
    int64_t inputs;
    std::vector<std::string> steps;
    std::vector<std::string> printed;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const SeveralFilesCase& c, std::ostream* out)
{
    *out << c.what;
}

// With a count, progress is (files before this one + its fraction) / count: 0.5 in the second of
// three gives 1.5 / 3 = 0.50, and 0.3 in the third gives 2.3 / 3 = 0.77. A file that failed still
// takes up its place. Uncounted, each file shows its own fraction and 1.0 waits for the end of the
// input. One file more than announced, while 1.0 is still unsent, turns the count to 0, as in "F
// 2/0 b.wav".
const SeveralFilesCase SEVERAL_FILES_CASES[] = {
    {"three files counted: the command's fraction, each closing line at once, 1.0 at the last",
     3,
     {"file a.wav", "figure 0.5", "due", "closing", "file b.wav", "figure 0.5", "due", "closing", "file c.wav",
      "figure 0.3", "due", "closing", "end"},
     {"F 1/3 a.wav", "P 0.17", "P 0.33", "F 2/3 b.wav", "P 0.50", "P 0.67", "F 3/3 c.wav", "P 0.77", "P 1.00"}},
    {"uncounted: each file's own fraction, 1.0 only at the end of the input",
     0,
     {"file a.wav", "figure 0.5", "due", "closing", "due", "file b.wav", "figure 0.25", "due", "closing", "due", "end"},
     {"F 1/0 a.wav", "P 0.50", "F 2/0 b.wav", "P 0.25", "P 1.00"}},
    {"uncounted: a figure waiting at a closing line is over with its file",
     0,
     {"file a.wav", "figure 0.5", "closing", "due", "end"},
     {"F 1/0 a.wav", "P 1.00"}},
    {"a name repeated while its file goes starts none; after its closing line it starts the next",
     2,
     {"file a.wav", "figure 0.2", "file a.wav", "figure 0.4", "due", "closing", "file a.wav", "figure 0.5", "due",
      "closing"},
     {"F 1/2 a.wav", "P 0.20", "P 0.50", "F 2/2 a.wav", "P 0.75", "P 1.00"}},
    {"figures between a file's closing line and the next file's start pass over",
     2,
     {"file a.wav", "closing", "figure 0.9", "due", "file b.wav", "figure 0.1", "due"},
     {"F 1/2 a.wav", "P 0.50", "F 2/2 b.wav", "P 0.55"}},
    {"a file named at its closing line alone", 2, {"file a.wav", "closing", "file b.wav", "closing"},
     {"F 1/2 a.wav", "P 0.50", "F 2/2 b.wav", "P 1.00"}},
    {"a command whose last file never closes ends on its figure, without 1.0",
     2,
     {"file a.wav", "closing", "file b.wav", "figure 0.4", "due", "end"},
     {"F 1/2 a.wav", "P 0.50", "F 2/2 b.wav", "P 0.70"}},
    {"more files than the count said: the count no longer holds",
     1,
     {"file a.wav", "figure 0.5", "due", "closing", "file b.wav", "figure 0.5", "due", "closing", "end"},
     {"F 1/1 a.wav", "P 0.50", "P 1.00"}},
    {"more files than the count said, the last one's closing line not yet come",
     1,
     {"file a.wav", "figure 0.5", "due", "file b.wav", "figure 0.2", "due", "closing", "end"},
     {"F 1/1 a.wav", "P 0.50", "F 2/0 b.wav", "P 0.20", "P 1.00"}},
    {"no file named: the closing line is 1.0 at once, whatever the count",
     3,
     {"figure 0.5", "due", "closing", "end"},
     {"P 0.50", "P 1.00"}},
    {"no file named and nothing closed: no 1.0 at the end", 0, {"figure 0.5", "due", "end"}, {"P 0.50"}},
    {"an error ends its own file's figures and closing line; the next file starts afresh",
     3,
     {"file a.wav", "figure 0.5", "due", "error", "figure 0.9", "due", "closing", "file b.wav", "figure 0.5", "due",
      "closing", "file c.wav", "closing"},
     {"F 1/3 a.wav", "P 0.17", "E", "F 2/3 b.wav", "P 0.50", "P 0.67", "F 3/3 c.wav", "P 1.00"}},
    {"an error in the last of uncounted files: no 1.0 at the end",
     0,
     {"file a.wav", "closing", "file b.wav", "error", "closing", "end"},
     {"F 1/0 a.wav", "F 2/0 b.wav", "E"}},
    {"an error before any file is named belongs to the first one named",
     0,
     {"error", "file a.wav", "closing", "end"},
     {"E", "F 1/0 a.wav"}},
    {"a name once the command is done starts nothing", 1, {"file a.wav", "closing", "file b.wav", "end"},
     {"F 1/1 a.wav", "P 1.00"}},
};

class SeveralFiles : public testing::TestWithParam<SeveralFilesCase> {};

TEST_P(SeveralFiles, ReportsEachFileAndTheWholeCommand)
{
    const SeveralFilesCase& c = GetParam();
    // Compares the whole list, so an extra, missing or misplaced line fails as well as a wrong
    // one.
    EXPECT_EQ(play(c.inputs, c.steps), c.printed);
}

INSTANTIATE_TEST_SUITE_P(Follow, SeveralFiles, testing::ValuesIn(SEVERAL_FILES_CASES));

// The name has to be cut before it is compared with the one kept: the full name is 10 bytes
// longer, would never match, and each repeat would start another file.
TEST(Follow, KeepsAFileNameCutToItsRoom)
{
    FollowState state = follow_state_for(0);
    const std::string long_name(FILE_NAME_BYTES + 10, 'x');
    int64_t count = -1;
    std::string_view name;
    ASSERT_EQ(follow_file(&state, long_name, &count, &name), 0);
    EXPECT_EQ(name, std::string_view(long_name).substr(0, FILE_NAME_BYTES));
    // The same long name again is the same file.
    EXPECT_EQ(follow_file(&state, long_name, &count, &name), -1);
}

} // namespace
