// SPDX-License-Identifier: MIT
// The Musepack chunk parser fed literal chunks: mpcenc's own status and
// header lines as the recording holds them, and the edges of the "kbps"
// window and of the range.
#include "musepack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr float NAN_PERCENTAGE = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_PERCENTAGE = std::numeric_limits<float>::infinity();

// mpcenc 1.30.1's header line, printed before the first status line.
const std::string HEADER_LINE =
    "  -.-    -.- kbps  -.--x     -:--.-    -:--.-     -:--.-    -:--.-     -:--.-\r";

// "kbps" `offset` bytes into a chunk that starts with 50.0.
std::string unit_at(size_t offset)
{
    return "50.0" + std::string(offset - 4, ' ') + "kbps";
}

std::string padded_to_full_chunk(std::string chunk)
{
    chunk.resize(2048, ' ');
    return chunk;
}

struct ChunkCase {
    const char* name;
    std::string chunk;
    float before; // the percentage that the previous attempts left
    int result;
    float after; // nan where it must be nan
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<ChunkCase> CHUNK_CASES = {
    {"StatusLine", "\r  6.9   93.6 kbps 92.89x     1:23.2   20:00.0     0:00.8    0:12.9     0:12.0\r", 0.0f, 0,
     6.9f},
    {"StatusLineAtHundred", "\r100.0   93.5 kbps 92.35x    20:00.0   20:00.0     0:12.9    0:12.9           \r", 99.2f,
     0, 100.0f},
    {"FirstStatusLineIsZero", "\r  0.0  504.6 kbps 51.22x     0:00.0   20:00.0     0:00.0    0:23.4     0:23.4\r", 0.0f,
     -1, 0.0f},
    {"FortyFiveAndAHalf", "45.5   93.6 kbps", 0.0f, 0, 45.5f},
    {"SecondCarriageReturnIsWhiteSpace", "\r\r 15.0   93.6 kbps", 6.9f, 0, 15.0f},
    {"OnlyTheFirstLineOfAChunkCounts", "\r  6.9   93.6 kbps 92.89x\r\r 15.0   93.6 kbps 95.12x\r", 0.0f, 0, 6.9f},
    {"UnitAtOffset8IsNotReadAtAll", unit_at(8), 30.0f, -1, 30.0f},
    {"UnitAtOffset9", unit_at(9), 30.0f, 0, 50.0f},
    {"UnitAtOffset19", unit_at(19), 30.0f, 0, 50.0f},
    {"UnitAtOffset20IsNotReadAtAll", unit_at(20), 30.0f, -1, 30.0f},
    {"LeadingCarriageReturnCountsInTheOffset", "\r" + unit_at(19), 30.0f, -1, 30.0f},
    {"NoUnit", "\r 45.5   93.6 kbit/s", 30.0f, -1, 30.0f},
    {"CutBeforeItsUnit", "\r 45.5 ", 30.0f, -1, 30.0f},
    {"BitrateOfALineCutInTwo", "  93.6 kbps 92.89x     1:23.2", 30.0f, -1, 30.0f},
    {"BannerAheadOfTheHeaderLine",
     "    %|avg.bitrate| speed|play time (proc/tot)| CPU time (proc/tot)| ETA\r\n" + HEADER_LINE, 0.0f, -1, 0.0f},
    {"NulAheadOfTheUnit", "\r 45.5\0   93.6 kbps"s, 30.0f, -1, 30.0f},
    {"NulAfterTheUnit", "\r 45.5   93.6 kbps\0 92.89x"s, 30.0f, 0, 45.5f},
    {"Hundred", "100      kbps", 50.0f, 0, 100.0f},
    {"JustAboveHundredRoundsToHundred", "100.000001 kbps", 50.0f, 0, 100.0f},
    {"AboveHundredIsKept", "100.1    kbps", 50.0f, -1, 100.1f},
    {"Zero", "0        kbps", 50.0f, -1, 0.0f},
    {"Negative", "-5.0     kbps", 50.0f, -1, -5.0f},
    {"Exponent", "5e1      kbps", 0.0f, 0, 50.0f},
    {"HeaderLineRepeatsTheLastNumber", HEADER_LINE, 45.5f, 0, 45.5f},
    {"HeaderLineBeforeAnyNumber", HEADER_LINE, 0.0f, -1, 0.0f},
    {"NoNumberAfterOneAboveHundred", HEADER_LINE, 100.1f, -1, 100.1f},
    {"NotANumber", "\r  nan   93.6 kbps", 45.5f, -1, NAN_PERCENTAGE},
    {"NoNumberAfterNotANumber", HEADER_LINE, NAN_PERCENTAGE, -1, NAN_PERCENTAGE},
    {"Infinity", "\r  inf   93.6 kbps", 45.5f, -1, INF_PERCENTAGE},
    {"FullChunk", padded_to_full_chunk("\r 83.4   93.5 kbps 91.85x    16:40.4   20:00.0\r"), 76.1f, 0, 83.4f},
    {"Empty", "", 30.0f, -1, 30.0f},
};

class MusepackChunk : public testing::TestWithParam<ChunkCase> {};

TEST_P(MusepackChunk, GivesResultAndPercentage)
{
    const ChunkCase& c = GetParam();
    float percentage = c.before;
    EXPECT_EQ(parse_musepack_chunk(c.chunk, &percentage), c.result);
    if (std::isnan(c.after))
        EXPECT_TRUE(std::isnan(percentage)) << percentage;
    else
        EXPECT_EQ(percentage, c.after);
}

std::string case_name(const testing::TestParamInfo<ChunkCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MusepackChunk, testing::ValuesIn(CHUNK_CASES), case_name);

} // namespace
