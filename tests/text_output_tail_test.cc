// SPDX-License-Identifier: MIT
// What the keeper keeps of the encoder's output, and the lines of it that
// the library shows.
#include "output_tail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The buffer starts full of 'x', so the NUL that ends the text must come from terminal_lines
// itself, at the length it returns; size counts that NUL.
std::string lines_of(std::string_view output, bool cut, size_t size = 4096)
{
    std::vector<char> text(size, 'x');
    const size_t length = terminal_lines(output, cut, text.data(), text.size());
    EXPECT_EQ(length, std::strlen(text.data()));
    return text.data();
}

TEST(EncoderLines, ShowWhatATerminalShows)
{
    // A lone \r drops what stood before it on the line, so of three progress texts only "a.wav:
    // ERROR" stays. Escapes, the bell, blanks at a line's end and blank lines go; leading blanks
    // and tabs stay, and an unended last line gains its \n.
    const std::pair<const char*, const char*> cases[] = {
        {"ERROR: can't open input file x.wav\r\n", "ERROR: can't open input file x.wav\n"},
        {"a.wav: 10% complete\ra.wav: 20% complete\ra.wav: ERROR\r\n", "a.wav: ERROR\n"},
        {"\x1b[0m     \x1b[33;41;1mERROR\x1b[0m: Unable to read\r\n", "     ERROR: Unable to read\n"},
        {"one\r\n\r\n   \r\ntwo   \r\n", "one\ntwo\n"},
        {"no end of line", "no end of line\n"},
        {"bell\a and tab\tkept\n", "bell and tab\tkept\n"},
        {"", ""},
    };
    for (const auto& [output, shown] : cases)
        EXPECT_EQ(lines_of(output, false), shown) << output;
}

TEST(EncoderLines, ACutFirstLineIsLeftOutAndTheTextCutFromTheFrontToFit)
{
    EXPECT_EQ(lines_of("half a line\nwhole\n", true), "whole\n");
    // "second\nthird\n" is 13 bytes and fits 14 with its NUL; one byte less costs the whole line
    // "second", not just its first letter.
    EXPECT_EQ(lines_of("first\nsecond\nthird\n", false, 14), "second\nthird\n");
    EXPECT_EQ(lines_of("first\nsecond\nthird\n", false, 13), "third\n");
    EXPECT_EQ(lines_of("first\n", false, 1), "");
}

TEST(OutputTail, KeepsTheLastBytesAndSaysWhenItCut)
{
    OutputTail tail;
    keep_output(&tail, "start\n");
    EXPECT_FALSE(tail.cut);
    // These bytes fill the tail exactly, which is not yet a cut; the 4 bytes of "end\n" then push
    // out "star".
    keep_output(&tail, std::string(OUTPUT_TAIL_BYTES - 6, 'a'));
    EXPECT_FALSE(tail.cut);
    keep_output(&tail, "end\n");
    EXPECT_TRUE(tail.cut);
    ASSERT_EQ(tail.size, OUTPUT_TAIL_BYTES);
    EXPECT_EQ(std::string_view(tail.bytes.data(), 6), "t\naaaa");
    EXPECT_EQ(std::string_view(tail.bytes.data() + tail.size - 4, 4), "end\n");

    OutputTail big;
    keep_output(&big, std::string(OUTPUT_TAIL_BYTES + 10, 'b') + "\n");
    EXPECT_TRUE(big.cut);
    EXPECT_EQ(big.size, OUTPUT_TAIL_BYTES);
    EXPECT_EQ(big.bytes.back(), '\n');
}

} // namespace
