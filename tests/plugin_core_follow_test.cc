// SPDX-License-Identifier: MIT
// What to report: the newest figure when a report is due, never the same
// twice in a row, the closing line at once, messages as they come.
#include "follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

RecordReading figure(double fraction)
{
    return {RECORD_FIGURE, fraction, {}};
}

constexpr RecordReading CLOSING{RECORD_CLOSING, 0.0, {}};

// Follows `reading`, which must ask for nothing at once.
void follow_quietly(FollowState* state, const RecordReading& reading)
{
    double fraction = -1.0;
    EXPECT_EQ(follow_record(state, reading, &fraction), FOLLOW_NOTHING);
}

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
    follow_quietly(&state, figure(0.6));
    follow_quietly(&state, figure(0.5));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
}

TEST(Follow, PassesOverAnythingButAFraction)
{
    FollowState state;
    double fraction = -1.0;
    for (const double odd : {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
        follow_quietly(&state, figure(odd));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    follow_quietly(&state, figure(0.0));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.0);
}

TEST(Follow, TheClosingLineGivesTheWholeRunOnceAndEndsTheFigures)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.9));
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
    follow_quietly(&state, CLOSING);
}

TEST(Follow, MessagesGoOutAtOnceAndLeaveTheFigureWaiting)
{
    FollowState state;
    double fraction = -1.0;
    follow_quietly(&state, figure(0.4));
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "low disk"}, &fraction), FOLLOW_MESSAGE);
    EXPECT_EQ(follow_record(&state, {RECORD_ERROR, 0.0, "cannot open"}, &fraction), FOLLOW_MESSAGE);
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
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.35);
    follow_quietly(&state, figure(1.0));
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "and more"}, &fraction), FOLLOW_MESSAGE);
}

TEST(Follow, AWarningLeavesTheRunToComplete)
{
    FollowState state;
    double fraction = -1.0;
    EXPECT_EQ(follow_record(&state, {RECORD_WARNING, 0.0, "header length"}, &fraction), FOLLOW_MESSAGE);
    follow_quietly(&state, figure(0.5));
    ASSERT_EQ(follow_record(&state, CLOSING, &fraction), FOLLOW_PROGRESS);
    EXPECT_EQ(fraction, 1.0);
}

TEST(Follow, AGrowingRecordGivesOnlyItsFigure)
{
    FollowState state;
    double fraction = -1.0;
    follow_growing_record(&state, CLOSING);
    follow_growing_record(&state, {RECORD_ERROR, 0.0, "cut sho"});
    EXPECT_FALSE(state.closed);
    EXPECT_EQ(take_due_figure(&state, &fraction), -1);
    follow_growing_record(&state, figure(0.3));
    ASSERT_EQ(take_due_figure(&state, &fraction), 0);
    EXPECT_EQ(fraction, 0.3);
}

} // namespace
