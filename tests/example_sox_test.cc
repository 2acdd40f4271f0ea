// SPDX-License-Identifier: MIT
// The example plugin for sox: its record parser on literal records of
// `sox -S` output, and the binary under the tester beside a stand-in and on
// a pipe beside sox.
#include "sox.h"

#include "process_harness.h"
#include "record_replay.h"
#include "temp_folder.h"
#include "tester_gates.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct RecordCase {
    const char* what;
    std::string_view record;
    RecordKind kind;
    double fraction;
};

void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.what;
}

const RecordCase RECORD_CASES[] = {
    {"a status line", "In:17.2% 00:00:20.62 [00:01:39.38] Out:909k [ =====|===== ] Clip:0    ", RECORD_FIGURE, 0.172},
    {"the last line of a run", "In:100%  00:02:00.00 [00:00:00.00] Out:5.29M", RECORD_FIGURE, 1.0},
    {"a figure at 0", "In:0.00% 00:00:00.00", RECORD_FIGURE, 0.0},
    {"the banner", "Input File     : 's.wav'", RECORD_NOTHING, 0.0},
    {"no figure after the marker", "In:--.-% 00:00:00.00", RECORD_NOTHING, 0.0},
    {"a figure without its percent", "In:17.2", RECORD_NOTHING, 0.0},
    {"an error", "sox FAIL formats: can't open input file `x.wav': No such file or directory", RECORD_ERROR, 0.0},
    {"a warning", "sox WARN rate: rate clipped 2 samples; decrease volume?", RECORD_WARNING, 0.0},
};

class SoxRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(SoxRecord, SaysWhatTheRecordIs)
{
    const RecordCase& c = GetParam();
    const RecordReading reading = sox::parse_record(c.record, {});
    EXPECT_EQ(reading.kind, c.kind);
    if (c.kind == RECORD_FIGURE) {
        EXPECT_DOUBLE_EQ(reading.fraction, c.fraction);
    }
    if (c.kind == RECORD_ERROR || c.kind == RECORD_WARNING) {
        EXPECT_EQ(reading.message, c.record);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, SoxRecord, testing::ValuesIn(RECORD_CASES));

TEST(SoxOutput, GivesTheNewestFigureOfARead)
{
    EXPECT_EQ(replay_lines(sox::parse_record, {"\rIn:17.2% 00:00:20.62\rIn:34.6% 00:00:41.52\rIn:5"}),
              "[P 0.346000]\n");
    EXPECT_EQ(replay_lines(sox::parse_record, {"\rIn:34.6% 00:00:41.52\rIn:140% 00:00:41.52\r"}), "[P 0.346000]\n");
    EXPECT_TRUE(reported_once_complete(sox::parse_record, "\rIn:34.6% 00:00:41.52 [00:01:18.48] Out:909k\r"));
}

class SoxUnderTester : public GatedTest {};

// The tester shows one line a poll: the second status line waits at a gate
// until the tester has shown the first.
TEST_F(SoxUnderTester, EachStatusLineReachesTheTesterAsAReportLine)
{
    const Launch launch = tester_launch("printf '\\rIn:42.0%% 00:00:01.00 [00:00:01.00] Out:44.1k'; " + wait_at(1) +
                                            "printf '\\rIn:57.5%% 00:00:02.00 [00:00:00.50] Out:88.2k'",
                                        VANTREL_PLUGIN_SOX);
    WatchedRun watched;
    ASSERT_EQ(start_process(launch, &watched), 0);
    EXPECT_TRUE(wait_for_reports(&watched, 1));
    open_gate(1);
    EXPECT_TRUE(wait_for_reports(&watched, 2));
    const ProcessRun run = stop_watched(&watched);
    EXPECT_EQ(decoded_progress(run.out), (std::vector<double>{0.42, 0.575})) << run.out;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

// sox reports a share of the input only for a file whose length it knows,
// so the noise is made into a file first; resampling it keeps sox busy for
// a second or so.
TEST(SoxOnPipe, FollowsARealSoxRunToItsEnd)
{
    if (!program_available("sox"))
        GTEST_SKIP() << "sox is not installed";
    const TempFolder folder;
    const std::string input = shell_quote(folder.file("noise.wav"));
    const ProcessRun run = run_to_end(
        {.argv = {VANTREL_PLUGIN_SOX},
         .input_command = "sox -n -r 44100 -c 2 -b 16 " + input + " synth 30 pinknoise && sox -S " + input +
                          " -t flac -C 8 /dev/null rate -v 192k 2>&1"});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    std::vector<double> values;
    for (size_t at = run.out.find("[P "); at != std::string::npos; at = run.out.find("[P ", at + 1))
        values.push_back(std::stod(run.out.substr(at + 3)));
    EXPECT_TRUE(valid_rising_progress(values, 1.0)) << run.out;
    EXPECT_EQ(run.out.find("[E "), std::string::npos) << run.out;
}

} // namespace
