// SPDX-License-Identifier: MIT
// How the library cuts the plugin's output into lines.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes go into a reader in pieces through add, and take_all then draws out lines until take_line
// returns 0, which means none is ready. With at_end false an unfinished line stays in the reader
// for later bytes to complete; with true it is given out as it is.
std::vector<std::string> take_all(LineReader* reader, bool at_end)
{
    std::vector<std::string> lines;
    std::array<char, REPORT_LINE_BYTES> line{};
    for (size_t length; (length = take_line(reader, at_end, line)) > 0;)
        lines.emplace_back(line.data(), length);
    return lines;
}

void add(LineReader* reader, std::string_view bytes)
{
    // The bytes are copied into the reader's own space first and count only once add_bytes is
    // called; the size check keeps the copy inside that space.
    const std::span<char> space = free_space(reader);
    ASSERT_GE(space.size(), bytes.size());
    std::memcpy(space.data(), bytes.data(), bytes.size());
    add_bytes(reader, bytes.size());
}

TEST(PluginLines, WholeLinesFirstTheUnfinishedOneAtTheEnd)
{
    LineReader reader;
    add(&reader, "[P 0.1]\n[P 0.2]\r\n[P 0.");
    EXPECT_EQ(take_all(&reader, false), (std::vector<std::string>{"[P 0.1]\n", "[P 0.2]\r\n"}));
    add(&reader, "3]\n[P 0.4]");
    EXPECT_EQ(take_all(&reader, false), (std::vector<std::string>{"[P 0.3]\n"}));
    EXPECT_EQ(take_all(&reader, true), (std::vector<std::string>{"[P 0.4]"}));
}

TEST(PluginLines, AnOverlongLineIsCutAndItsRestDropped)
{
    LineReader reader;
    // The four opening bytes and the filler make exactly REPORT_LINE_BYTES without a newline.
    add(&reader, "[W \"" + std::string(REPORT_LINE_BYTES - 4, 'w'));
    const std::vector<std::string> cut = take_all(&reader, false);
    ASSERT_EQ(cut.size(), 1U);
    EXPECT_EQ(cut[0].size(), REPORT_LINE_BYTES);
    add(&reader, "still the same line");
    add(&reader, "\"]\n[P 0.5]\n");
    EXPECT_EQ(take_all(&reader, false), (std::vector<std::string>{"[P 0.5]\n"}));
}

} // namespace
