#include "plugin_io.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

class PipeInput : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(ends.data()), 0); }
    void TearDown() override
    {
        close(ends[0]);
        if (ends[1] >= 0)
            close(ends[1]);
    }
    void feed(std::string_view bytes)
    {
        ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int waiting()
    {
        int count = -1;
        EXPECT_EQ(ioctl(ends[0], FIONREAD, &count), 0);
        return count;
    }
    std::array<int, 2> ends{-1, -1};
};

TEST_F(PipeInput, ChunkIsTextUpToItsFirstNulButCountsEveryByteRead)
{
    feed(std::string_view("12% done\0hidden", 15));
    std::array<char, 64> buffer{};
    std::string_view chunk;
    EXPECT_EQ(read_chunk(ends[0], buffer, &chunk), 15);
    EXPECT_EQ(chunk, "12% done");
}

TEST_F(PipeInput, ChunkLeavesRoomForItsTerminatingNul)
{
    feed("abcdefghij");
    std::array<char, 5> buffer{};
    buffer.fill('x');
    std::string_view chunk;
    EXPECT_EQ(read_chunk(ends[0], buffer, &chunk), 4);
    EXPECT_EQ(chunk, "abcd");
    EXPECT_EQ(buffer[4], '\0');
    EXPECT_EQ(waiting(), 6);
}

TEST_F(PipeInput, EndOfInputGivesNoChunk)
{
    close(ends[1]);
    ends[1] = -1;
    std::array<char, 16> buffer{};
    std::string_view chunk = "stale";
    EXPECT_EQ(read_chunk(ends[0], buffer, &chunk), -1);
    EXPECT_EQ(chunk, "");
}

TEST_F(PipeInput, DiscardDropsAllThatIsWaitingAndNeverBlocks)
{
    feed(std::string(20000, 'z'));
    discard_waiting_input(ends[0]);
    EXPECT_EQ(waiting(), 0);
    discard_waiting_input(ends[0]); // nothing waiting: must return at once
    feed("next");
    std::array<char, 16> buffer{};
    std::string_view chunk;
    EXPECT_EQ(read_chunk(ends[0], buffer, &chunk), 4);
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
