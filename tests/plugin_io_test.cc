#include "plugin_io.h"
#include "pipe_input.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST_F(PipeInput, ChunkIsTextUpToItsFirstNulButCountsEveryByteRead)
{
    feed(std::string_view("12% done\0hidden", 15));
    std::array<char, 64> buffer{};
    std::string_view chunk;
    EXPECT_EQ(read_chunk(input(), buffer, &chunk), 15);
    EXPECT_EQ(chunk, "12% done");
}

TEST_F(PipeInput, ChunkLeavesRoomForItsTerminatingNul)
{
    feed("abcdefghij");
    std::array<char, 5> buffer{};
    buffer.fill('x');
    std::string_view chunk;
    EXPECT_EQ(read_chunk(input(), buffer, &chunk), 4);
    EXPECT_EQ(chunk, "abcd");
    EXPECT_EQ(buffer[4], '\0');
    EXPECT_EQ(waiting(), 6);
}

TEST_F(PipeInput, EndOfInputGivesNoChunk)
{
    end_input();
    std::array<char, 16> buffer{};
    std::string_view chunk = "stale";
    EXPECT_EQ(read_chunk(input(), buffer, &chunk), -1);
    EXPECT_EQ(chunk, "");
}

TEST_F(PipeInput, DiscardDropsAllThatIsWaitingAndNeverBlocks)
{
    feed(std::string(20000, 'z'));
    discard_waiting_input(input());
    EXPECT_EQ(waiting(), 0);
    discard_waiting_input(input()); // nothing waiting: must return at once
    feed("next");
    std::array<char, 16> buffer{};
    std::string_view chunk;
    EXPECT_EQ(read_chunk(input(), buffer, &chunk), 4);
    EXPECT_EQ(chunk, "next");
}

TEST(ProgressReport, IsTheReportLineWithSixDecimals)
{
    testing::internal::CaptureStdout();
    print_progress(0.42);
    print_progress(1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[P 0.420000]\n[P 1.000000]\n");
}

} // namespace
