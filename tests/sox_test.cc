// SPDX-License-Identifier: MIT
// sox's records as sox 14.4.2 prints them with -S (tests/fixtures/recordings/sox-*),
// and the plugin under the tester beside a stand-in.
#include "encoder_readings.h"
#include "process_harness.h"
#include "sox.h"
#include "tester_gates.h"

#include <string>
#include <vector>

namespace {

// Checks how sox's lines are read by sox::parse_record: the kind of record, the figure it carries
// and the text. Rows of SOX_RECORDS go in as single records, rows of SOX_CHUNKS as pieces of a
// stream whose report lines are compared. The last test puts a shell script in place of sox under
// the tester, and a gate holds back its second figure until the first has been seen.
const RecordCase SOX_RECORDS[] = {
    {"a status line", "In:17.2% 00:00:20.62 [00:01:39.38] Out:909k [ =====|===== ] Clip:0    ", RECORD_FIGURE, 0.172,
     ""},
    {"three decimals below 10 %", "In:5.54% 00:00:16.63 [00:04:43.37] Out:733k  [-=====|=====-]        Clip:0    ",
     RECORD_FIGURE, 0.0554, ""},
    {"the last line of a run", "In:100%  00:05:00.00 [00:00:00.00] Out:13.2M [-=====|=====-] Hd:2.4 Clip:0    ",
     RECORD_FIGURE, 1.0, ""},
    {"a figure at 0", "In:0.00% 00:00:00.00 [00:05:00.00] Out:0     [      |      ]        Clip:0    ",
     RECORD_FIGURE, 0.0, ""},
    {"above 100 percent", "In:140% 00:00:41.52", RECORD_NOTHING, 0.0, ""},
    {"no figure after the marker", "In:--.-% 00:00:00.00", RECORD_NOTHING, 0.0, ""},
    {"a figure without its percent", "In:17.2", RECORD_NOTHING, 0.0, ""},
    {"the banner", "Input File     : 's.wav'", RECORD_NOTHING, 0.0, ""},
    {"the banner's length", "Duration       : 00:05:00.00 = 13230000 samples = 22500 CDDA sectors", RECORD_NOTHING,
     0.0, ""},
    {"the closing line", "Done.", RECORD_CLOSING, 1.0, ""},
    {"Ctrl-C", "Aborted.", RECORD_ERROR, 0.0, "Aborted."},
    {"a missing input", "sox FAIL formats: can't open input file `missing.wav': No such file or directory",
     RECORD_ERROR, 0.0, "sox FAIL formats: can't open input file `missing.wav': No such file or directory"},
    {"a read-only folder", "sox FAIL formats: can't open output file `/tmp/ro/o.flac': Read-only file system",
     RECORD_ERROR, 0.0, "sox FAIL formats: can't open output file `/tmp/ro/o.flac': Read-only file system"},
    {"a warning", "sox WARN rate: rate clipped 2 samples; decrease volume?", RECORD_WARNING, 0.0,
     "sox WARN rate: rate clipped 2 samples; decrease volume?"},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// Both tests below run over the whole table, so a new row must hold for a record read at once and
// for one reported when complete.
class SoxRecord : public testing::TestWithParam<RecordCase> {};

// Figures are shares of 1, not percentages: "In:5.54%" is expected as 0.0554. "In:140%" must give
// no figure at all, not one cut down to 1.0.
TEST_P(SoxRecord, ReadsAsSoxPrintsIt)
{
    expect_reading(sox::parse_record, GetParam());
}

TEST_P(SoxRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(sox::parse_record, GetParam());
}

// No name generator is given, so gtest numbers the cases from 0 in table order; a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Sox, SoxRecord, testing::ValuesIn(SOX_RECORDS));

// A write that fails in mid-run: sox glues its error to the status line, so
// the record holds a figure and then the error, which is what it says. (Cut
// in two, its first part is a figure still growing.)
TEST(SoxRecordOfAFullDisk, IsTheErrorGluedToTheStatusLine)
{
    // The 33.7% must not win: the expected kind is an error with value 0.0, and the text starts at
    // "sox FAIL", without the status line before it. A row in SOX_RECORDS would also go through
    // IsReportedOnceComplete.
    expect_reading(sox::parse_record,
                   {"a full disk",
                    "In:33.7% 00:01:41.24 [00:03:18.76] Out:4.46M [======|======] Hd:3.1 Clip:0    sox FAIL sox: "
                    "`/tmp/full/o.flac' error writing output file: No space left on device",
                    RECORD_ERROR, 0.0,
                    "sox FAIL sox: `/tmp/full/o.flac' error writing output file: No space left on device"});
}

// Each row holds the pieces in order, then the exact report lines. In the first, 17.2% is
// overtaken by 34.6% within one read and the unfinished "In:5" gives nothing, so one line remains.
// In the last, the second piece brings 48.3% and the error together, and the error's line is
// expected ahead of the figure's.
const ChunkCase SOX_CHUNKS[] = {
    {"several figures in one read give the newest", {"\rIn:17.2% 00:00:20.62\rIn:34.6% 00:00:41.52\rIn:5"},
     "[P 0.346000]\n"},
    {"a figure above 100 is passed over", {"\rIn:34.6% 00:00:41.52\rIn:140% 00:00:41.52\r"}, "[P 0.346000]\n"},
    {"trimmed input ends at its last figure, then Done.",
     {"\rIn:0.00% 00:00:00.00 [00:05:00.00]", "\rIn:20.0% 00:01:00.00 [00:03:60.00] Out:2.65M\r", "\r\nDone.\r\n"},
     "[P 0.000000]\n[P 0.200000]\n[P 1.000000]\n"},
    {"Ctrl-C: the last figure, then the error",
     {"\rIn:45.3% 00:04:31.95 [00:05:28.05]", "^C\rIn:48.3% 00:04:50.06 [00:05:09.94] Out:12.8M\r\r\nAborted.\r\n"},
     "[P 0.453000]\n[E \"Aborted.\"]\n[P 0.483000]\n"},
};

class SoxChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(SoxChunks, GiveTheirReportLines)
{
    expect_lines(sox::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sox, SoxChunks, testing::ValuesIn(SOX_CHUNKS));

class SoxUnderTester : public GatedTest {};

// The tester shows one line a poll: the second status line waits at a gate
// until the tester has shown the first.
TEST_F(SoxUnderTester, EachStatusLineReachesTheTesterAsAReportLine)
{
    // The shell's printf turns %% into one percent sign. Neither status line ends in a carriage
    // return, so the first must be reported while the script is still waiting at its gate.
    const Launch launch = tester_launch("printf '\\rIn:42.0%% 00:00:01.00 [00:00:01.00] Out:44.1k'; " + wait_at(1) +
                                            "printf '\\rIn:57.5%% 00:00:02.00 [00:00:00.50] Out:88.2k'",
                                        VANTREL_PLUGIN_SOX);
    WatchedRun watched;
    ASSERT_EQ(start_process(launch, &watched), 0);
    // EXPECT, not ASSERT: after a timeout the test must still reach stop_watched, which ends the
    // processes and closes the files.
    EXPECT_TRUE(wait_for_reports(&watched, 1));
    open_gate(1);
    EXPECT_TRUE(wait_for_reports(&watched, 2));
    const ProcessRun run = stop_watched(&watched);
    // The whole list is compared, so a missing, repeated or extra figure fails too.
    EXPECT_EQ(decoded_progress(run.out), (std::vector<double>{0.42, 0.575})) << run.out;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

} // namespace
