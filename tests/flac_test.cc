// SPDX-License-Identifier: MIT
// The FLAC chunk parser fed literal chunks of flac's console output, and one
// attempt of the plugin on a pipe.
#include "flac.h"
#include "pipe_input.h"
#include "process_harness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

namespace {

// What a failed parse must leave in the percentage.
constexpr uint32_t UNTOUCHED = 77;

std::string backspaces(size_t count)
{
    return std::string(count, '\b');
}

struct ChunkCase {
    const char* what;
    std::string chunk;
    int result;
    uint32_t percentage;
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.what;
}

const ChunkCase CHUNK_CASES[] = {
    {"record of flac 1.2", "\rside-b-04.wav: 42% complete, ratio=0.481", 0, 42},
    {"first of several records", "\rside-b-04.wav: 87% complete, ratio=0.481\rside-b-04.wav: 89% complete, ratio=0.481",
     0, 87},
    {"first record of flac 1.4",
     "album-track-01.wav: 3% complete, ratio=0.491" + backspaces(24) + "7% complete, ratio=0.485", 0, 3},
    {"figure overwritten after backspaces",
     backspaces(24) + "7% complete, ratio=0.485" + backspaces(25) + "11% complete, ratio=0.484", 0, 7},
    {"chunk that starts inside a record", "% complete, ratio=0.485" + backspaces(25) + "11% complete, ratio=0.484", 0,
     11},
    {"tail of a cut figure passed over", "5% complete, ratio=0.484" + backspaces(25) + "19% complete, ratio=0.483", 0,
     19},
    {"end of a flac 1.4 run", backspaces(25) + "wrote 101859162 bytes, ratio=0.481\r\n", -1, UNTOUCHED},
    {"figure cut off by the read limit", "ratio=0.484" + backspaces(25) + "1", -1, UNTOUCHED},
    {"name cut off by the read limit", "welcome to redistribute it under certain conditions.\r\n\r\n\rside-b-04.wa", -1,
     UNTOUCHED},
    {"rest of a cut name", "v: 2% complete, ratio=0.489\rside-b-04.wav: 4% complete, ratio=0.485", 0, 4},
    {"name without a percent sign after it", "\rside-b-04.wav: wrote 25459253 bytes, ratio=0.481\r\n", -1, UNTOUCHED},
    {"percent sign without a name or backspace", "42% complete, ratio=0.482", -1, UNTOUCHED},
    {"percent sign only before the name", "42% complete, track01.wav: done", -1, UNTOUCHED},
    {"banner", "\r\nflac 1.4.2\r\nflac comes with ABSOLUTELY NO WARRANTY.  This is free software\r\n", -1, UNTOUCHED},
    {"nothing numeric reads as 0", "track01.wav: n/a% complete", 0, 0},
    {"white space and a sign", "track01.wav: \t+42% complete", 0, 42},
    {"0 percent", "track01.wav: 0% complete", 0, 0},
    {"100 percent", "track01.wav: 100% complete", 0, 100},
    {"100 percent after backspaces", backspaces(25) + "100% complete", 0, 100},
    {"above 100", "track01.wav: 101% complete", -1, UNTOUCHED},
    {"above 100 after backspaces", backspaces(25) + "250% complete", -1, UNTOUCHED},
    {"negative", "track01.wav: -1% complete", -1, UNTOUCHED},
    {"2^32 + 42, which wraps to 42", "track01.wav: 4294967338% complete", -1, UNTOUCHED},
    {"long run of digits", "track01.wav: 99999999999999999999999999% complete", -1, UNTOUCHED},
    {"empty chunk", "", -1, UNTOUCHED},
};

class FlacChunk : public testing::TestWithParam<ChunkCase> {};

TEST_P(FlacChunk, GivesTheFigureOrLeavesThePercentageAlone)
{
    const ChunkCase& c = GetParam();
    uint32_t percentage = UNTOUCHED;
    EXPECT_EQ(parse_flac_chunk(c.chunk, &percentage), c.result);
    EXPECT_EQ(percentage, c.percentage);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlacChunk, testing::ValuesIn(CHUNK_CASES));

// A recorded run as the terminal got it, without the line that `script` put
// before it.
std::string recorded_output(std::string_view name)
{
    std::ifstream file(fixture_path(std::string("recordings/") + std::string(name) + ".log"), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string log = bytes.str();
    return log.substr(log.find('\n') + 1);
}

// The figures that flac printed in `output`: the digits before each "%".
std::set<uint32_t> printed_figures(std::string_view output)
{
    std::set<uint32_t> figures;
    for (size_t at = output.find('%'); at != std::string_view::npos; at = output.find('%', at + 1)) {
        size_t start = at;
        while (start > 0 && output[start - 1] >= '0' && output[start - 1] <= '9')
            --start;
        figures.insert(static_cast<uint32_t>(std::stoul(std::string(output.substr(start, at - start)))));
    }
    return figures;
}

class RecordedRun : public testing::TestWithParam<const char*> {};

// Every way of cutting a real run into chunks of the read limit: each figure
// read is one that flac printed, they never fall, and the last one read comes
// from the end of the run. A chunk spans up to four records and the oldest
// counts, so the last figure read is one of the last four printed.
TEST_P(RecordedRun, EveryCutIntoChunksReadsOnlyPrintedFiguresInOrder)
{
    const std::string output = recorded_output(GetParam());
    const std::set<uint32_t> printed = printed_figures(output);
    ASSERT_GE(printed.size(), 20u);
    constexpr std::ptrdiff_t RECORDS_PER_CHUNK = 4;
    const uint32_t least_last = *std::prev(printed.end(), RECORDS_PER_CHUNK);
    for (size_t first_cut = 0; first_cut < FLAC_CHUNK_BYTES; ++first_cut) {
        uint32_t last = 0;
        for (size_t at = first_cut; at < output.size(); at += FLAC_CHUNK_BYTES) {
            uint32_t percentage = 0;
            if (parse_flac_chunk(std::string_view(output).substr(at, FLAC_CHUNK_BYTES), &percentage) != 0)
                continue;
            ASSERT_TRUE(printed.contains(percentage)) << percentage << " at " << at;
            ASSERT_GE(percentage, last) << "at " << at;
            last = percentage;
        }
        EXPECT_GE(last, least_last) << "first cut at " << first_cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedRun, testing::Values("flac-1.2.1-level5", "flac-1.4.2-level8"));

// One attempt of the plugin reads a pipe standing in for its input.
using PipeAttempt = PipeInput;

TEST_F(PipeAttempt, TakesOneChunkAndDropsTheBacklog)
{
    std::string backlog = "\rside-b-04.wav: 10% complete, ratio=0.483";
    for (int record = 12; record < 60; record += 2)
        backlog += "\rside-b-04.wav: " + std::to_string(record) + "% complete, ratio=0.482";
    feed(backlog);
    uint32_t percentage = UNTOUCHED;
    EXPECT_EQ(read_progress(input(), &percentage), 0);
    EXPECT_EQ(percentage, 10u);
    EXPECT_EQ(waiting(), 0);
    feed(backspaces(25) + "61% complete, ratio=0.481");
    EXPECT_EQ(read_progress(input(), &percentage), 0);
    EXPECT_EQ(percentage, 61u);
}

TEST_F(PipeAttempt, ReadsAtMostTheChunkLimit)
{
    const std::string_view record = "a.wav: 5%";
    feed(std::string(FLAC_CHUNK_BYTES - record.size(), ' ').append(record));
    uint32_t percentage = UNTOUCHED;
    EXPECT_EQ(read_progress(input(), &percentage), 0);
    EXPECT_EQ(percentage, 5u);
    feed(std::string(FLAC_CHUNK_BYTES - record.size() + 1, ' ').append(record));
    percentage = UNTOUCHED;
    EXPECT_EQ(read_progress(input(), &percentage), -1) << "the percent sign lay beyond the limit";
    EXPECT_EQ(percentage, UNTOUCHED);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(PipeAttempt, NulAheadOfTheNameHidesIt)
{
    feed(std::string_view("\r\0track01.wav: 42% complete", 27));
    uint32_t percentage = UNTOUCHED;
    EXPECT_EQ(read_progress(input(), &percentage), -1);
    EXPECT_EQ(percentage, UNTOUCHED);
}

TEST_F(PipeAttempt, EndOfInputGivesNothing)
{
    end_input();
    uint32_t percentage = UNTOUCHED;
    EXPECT_EQ(read_progress(input(), &percentage), -1);
    EXPECT_EQ(percentage, UNTOUCHED);
}

} // namespace
