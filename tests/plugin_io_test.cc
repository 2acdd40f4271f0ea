// SPDX-License-Identifier: MIT
#include "plugin_io.h"
#include "pipe_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

TEST_F(PipeInput, ChunkIsTextUpToItsFirstNulButCountsEveryByteRead)
{
    // The length is given because a view made from the bare literal would end at the NUL: 8 bytes
    // of text, the NUL and 6 hidden bytes make 15.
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
    // Filled with 'x' so that the NUL found in buffer[4] can only have been written by read_chunk.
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
    // Starts non-empty to show that the end of input clears the view as well as returning -1.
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

// A pseudo-terminal counts at most 4 KB as waiting and holds more behind
// that, as an encoder's terminal does when the plugin sleeps.
TEST(DiscardOnATerminal, DropsMoreThanTheTerminalCountsAsWaiting)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // O_NONBLOCK lets the fill loop end: once the terminal is full, write returns -1 instead of
    // blocking.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    // Fill the terminal until it takes no more.
    const std::string block(1024, 'z');
    size_t backlog = 0;
    // The first pass adds 0, and a failed write ends the loop before its -1 could be added.
    for (ssize_t written = 0; written >= 0; written = write(slave, block.data(), block.size()))
        backlog += static_cast<size_t>(written);
    // More than twice the 4 KB counted as waiting, so discarding that count once would leave a
    // rest.
    ASSERT_GT(backlog, 8192u);

    discard_waiting_input(master);
    pollfd input{master, POLLIN, 0};
    // 0 means that nothing arrived within 100 ms. The slave is still open here, since closing it
    // would raise POLLHUP and make poll return 1.
    EXPECT_EQ(poll(&input, 1, 100), 0) << "part of the backlog is still waiting";
    close(slave);
    close(master);
}

TEST(ProgressReport, IsTheReportLineWithSixDecimals)
{
    testing::internal::CaptureStdout();
    print_progress(0.42);
    print_progress(1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[P 0.420000]\n[P 1.000000]\n");
}

} // namespace
