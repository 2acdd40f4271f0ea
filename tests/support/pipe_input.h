// SPDX-License-Identifier: MIT
// A pipe standing in for a plugin's standard input, for tests that call a
// plugin's reading functions directly.
#pragma once

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <string_view>

class PipeInput : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(ends.data()), 0); }
    void TearDown() override
    {
        close(ends[0]);
        end_input();
    }
    int input() const { return ends[0]; }
    void feed(std::string_view bytes)
    {
        ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closes the writing end: the reader sees the end of its input.
    void end_input()
    {
        if (ends[1] >= 0)
            close(ends[1]);
        ends[1] = -1;
    }
    // How many bytes are waiting to be read.
    int waiting()
    {
        int count = -1;
        EXPECT_EQ(ioctl(ends[0], FIONREAD, &count), 0);
        return count;
    }

private:
    std::array<int, 2> ends{-1, -1};
};
