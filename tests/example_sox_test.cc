// SPDX-License-Identifier: MIT
// The example plugin for sox: its chunk parser on literal chunks of `sox -S`
// output, and the binary under the tester, beside a stand-in and beside sox.
#include "sox.h"

#include "process_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct ChunkCase {
    const char* what;
    const char* chunk;
    int result;
    double fraction; // what a successful parse sets
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.what;
}

const ChunkCase CHUNK_CASES[] = {
    {"one status line", "\rIn:17.2% 00:00:20.62 [00:01:39.38] Out:909k [ =====|===== ] Clip:0    ", 0, 0.172},
    {"the newest of two", "\rIn:17.2% 00:00:20.62 [00:01:39.38] Out:909k\rIn:34.6% 00:00:41.52", 0, 0.346},
    {"the newest cut by the chunk's end, the one before it taken", "\rIn:34.6% 00:00:41.52 [00:01:18.4\rIn:5", 0,
     0.346},
    {"the last line of a run", "\rIn:100%  00:02:00.00 [00:00:00.00] Out:5.29M", 0, 1.0},
    {"at the chunk's very start", "In:0.00% 00:00:00.00", 0, 0.0},
    {"the banner alone", "Input File     : 's.wav'\r\nChannels       : 2\r\n", -1, 0.0},
    {"no figure after the marker", "\rIn:--.-% 00:00:00.00", -1, 0.0},
    {"above 100", "\rIn:100.1% 00:02:00.00", -1, 0.0},
    {"not a number", "\rIn:nan% 00:02:00.00", -1, 0.0},
    {"below 0", "\rIn:-1% 00:02:00.00", -1, 0.0},
    {"empty", "", -1, 0.0},
};

class SoxChunk : public testing::TestWithParam<ChunkCase> {};

TEST_P(SoxChunk, ReadsTheNewestCompleteFigure)
{
    const ChunkCase& c = GetParam();
    constexpr double UNTOUCHED = -2.0;
    double fraction = UNTOUCHED;
    EXPECT_EQ(parse_sox_chunk(c.chunk, &fraction), c.result);
    EXPECT_DOUBLE_EQ(fraction, c.result == 0 ? c.fraction : UNTOUCHED);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoxChunk, testing::ValuesIn(CHUNK_CASES));

TEST(SoxUnderTester, EachStatusLineReachesTheTesterAsAReportLine)
{
    const ProcessRun run = run_tester("printf '\\rIn:42.0%% 00:00:01.00 [00:00:01.00] Out:44.1k'; sleep 1; "
                                      "printf '\\rIn:57.5%% 00:00:02.00 [00:00:00.50] Out:88.2k'; sleep 5",
                                      VANTREL_PLUGIN_SOX, milliseconds(2500));
    EXPECT_EQ(decoded_progress(run.out), (std::vector<double>{0.42, 0.575})) << run.out;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

// sox resamples two minutes of noise, which takes it about 4 s, and is
// stopped before it ends. It reports a share of the input only for a file
// whose length it knows, so the noise is made into a file first.
TEST(SoxUnderTester, FollowsARealSoxRun)
{
    if (!program_available("sox"))
        GTEST_SKIP() << "sox is not installed";
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-sox-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string input = shell_quote(folder + "/noise.wav");
    const ProcessRun run = run_tester("sox -n -r 44100 -c 2 -b 16 " + input + " synth 120 pinknoise && sox -S " +
                                          input + " -t flac -C 8 /dev/null rate -v 192k",
                                      VANTREL_PLUGIN_SOX, milliseconds(3000));
    std::filesystem::remove_all(folder);
    const std::vector<double> values = decoded_progress(run.out);
    ASSERT_GE(values.size(), 3u) << run.out << run.err;
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(values[i] >= 0.0 && values[i] <= 1.0) << values[i];
        if (i > 0) {
            EXPECT_GT(values[i], values[i - 1]) << run.out;
        }
    }
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

} // namespace
