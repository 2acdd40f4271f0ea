// SPDX-License-Identifier: MIT
// The FLAC plugin's record parser, fed what flac 1.2.1 to 1.5.0 print.
#include "flac.h"
#include "encoder_readings.h"
#include "record_replay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using namespace std::literals;

// A figure is the whole number before "% complete" over 100, taken from 0 to 100: 42 gives 0.42,
// while 101, 1000 and -5 give nothing. Words count by their place: ERROR-take2.wav is a name and
// its figure stands, but a real WARNING stays one even with "100% complete" in it, and done closes
// the run alone or after the name, not in "all done". Blanks at the end of a message are dropped
// from its text. Closing rows hold 0.0; the replay tests below show such a line reported as 1.0.
const RecordCase RECORD_CASES[] = {
    {"flac 1.2.1, the name in every record", "side-b-04.wav: 42% complete, ratio=0.481", RECORD_FIGURE, 0.42, ""},
    {"flac 1.3 and later after the backspaces", "47% complete, ratio=0.481", RECORD_FIGURE, 0.47, ""},
    {"an upper-case name", "TRACK01.WAV: 8% complete, ratio=0.483", RECORD_FIGURE, 0.08, ""},
    {"an AIFF input", "x.aiff: 55% complete, ratio=0.481", RECORD_FIGURE, 0.55, ""},
    {"an input named like an error", "ERROR-take2.wav: 80% complete, ratio=0.482", RECORD_FIGURE, 0.80, ""},
    {"an input named like a warning", "WARNINGS.wav: 9% complete, ratio=0.482", RECORD_FIGURE, 0.09, ""},
    {"standard input", "-: 3% complete, ratio=0.491", RECORD_FIGURE, 0.03, ""},
    {"a name holding digits", "take 2 of 3.wav: 0% complete, ratio=0.500", RECORD_FIGURE, 0.0, ""},
    {"flac 1.3.0's last figure", "100% complete, ratio=0.481", RECORD_FIGURE, 1.0, ""},
    {"a figure above 100", "101% complete, ratio=0.481", RECORD_NOTHING, 0.0, ""},
    {"four digits", "1000% complete", RECORD_NOTHING, 0.0, ""},
    {"no digit before the percent", "x.wav: % complete", RECORD_NOTHING, 0.0, ""},
    {"a percent without complete", "x.wav: 42%", RECORD_NOTHING, 0.0, ""},
    {"a figure below 0", "x.wav: -5% complete", RECORD_NOTHING, 0.0, ""},
    {"the banner", "flac 1.4.2", RECORD_NOTHING, 0.0, ""},
    {"the closing line", "wrote 25457422 bytes, ratio=0.481", RECORD_CLOSING, 0.0, ""},
    {"the closing line after verifying", "Verify OK, wrote 25454966 bytes, ratio=0.481", RECORD_CLOSING, 0.0, ""},
    {"flac 1.2.1's closing line", "side-b-04.wav: wrote 25457422 bytes, ratio=0.481", RECORD_CLOSING, 0.0, ""},
    {"wrote without a count", "wrote some bytes", RECORD_NOTHING, 0.0, ""},
    {"a missing input", "ERROR: can't open input file missing.wav: No such file or directory", RECORD_ERROR, 0.0,
     "ERROR: can't open input file missing.wav: No such file or directory"},
    {"an error after the name", "x.wav: ERROR while encoding ", RECORD_ERROR, 0.0, "x.wav: ERROR while encoding"},
    {"a text file named .wav", "WARNING: notawave.wav is not a WAVE file; treating as a raw file", RECORD_WARNING, 0.0,
     "WARNING: notawave.wav is not a WAVE file; treating as a raw file"},
    {"a warning with a figure's words in it", "x.wav: WARNING: unexpected EOF; expected 100% complete", RECORD_WARNING,
     0.0, "x.wav: WARNING: unexpected EOF; expected 100% complete"},
    {"decoding's last record", "done         ", RECORD_CLOSING, 0.0, ""},
    {"testing's last record", "ok                    ", RECORD_CLOSING, 0.0, ""},
    {"a decode with no figure before its end", "x.flac: done         ", RECORD_CLOSING, 0.0, ""},
    {"a test with no figure before its end", "x.flac: ok", RECORD_CLOSING, 0.0, ""},
    {"a test's figure", "x.flac: testing, 43% complete", RECORD_FIGURE, 0.43, ""},
    {"done among other words", "x.flac: all done", RECORD_NOTHING, 0.0, ""},
    {"an input named done", "done.wav: 5% complete", RECORD_FIGURE, 0.05, ""},
    {"a lost frame", "*** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC", RECORD_WARNING, 0.0,
     "*** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC"},
    {"a lost frame after the name", "corrupt.flac: *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER",
     RECORD_WARNING, 0.0, "corrupt.flac: *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER"},
    {"a damaged stream", "corrupt.flac: ERROR while decoding data", RECORD_ERROR, 0.0,
     "corrupt.flac: ERROR while decoding data"},
    {"the usage hint after an error", "Type \"flac\" for a usage summary or \"flac --help\" for all options",
     RECORD_NOTHING, 0.0, ""},
};

class FlacRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(FlacRecord, SaysWhatTheRecordIs)
{
    // The rows hold no \b or \r: how records are cut out of the output is left to the FlacOutput
    // tests.
    expect_reading(flac::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Records, FlacRecord, testing::ValuesIn(RECORD_CASES));

TEST(FlacOutput, SeveralRecordsInOneReadGiveTheNewest)
{
    // A backspace ends a record, and the empty records between backspaces report nothing. 3, 7 and
    // 11 % arrive in one read, so 11 / 100 alone goes out.
    EXPECT_EQ(replay_lines(flac::parse_record,
                           {"x.wav: 3% complete, ratio=0.491\b\b\b\b7% complete, ratio=0.485\b\b\b\b11% complete\b"}),
              "[P 0.110000]\n");
    // The same rule with carriage returns and the name in every record; the leading \r closes an
    // empty record, which must not disturb the figures after it.
    EXPECT_EQ(replay_lines(flac::parse_record, {"\rx.wav: 2% complete, ratio=0.489\rx.wav: 4% complete, ratio=0.485\r"}),
              "[P 0.040000]\n");
}

TEST(FlacOutput, TheClosingLineGivesTheWholeRunAtOnce)
{
    // 95 % shares its read with the closing line, so 1.0 takes its place and 0.95 is not reported.
    // The check after this one has two reads: the first already gives 1.0, and the closing line,
    // with the same value, adds nothing.
    EXPECT_EQ(replay_lines(flac::parse_record, {"x.wav: 95% complete, ratio=0.481\b\b\bwrote 25457422 bytes\r\n"}),
              "[P 1.000000]\n");
    // flac 1.3.0 prints 100 % first: one report, not two.
    EXPECT_EQ(replay_lines(flac::parse_record, {"x.wav: 100% complete\b\b", "wrote 1 bytes\r\n"}), "[P 1.000000]\n");
}

TEST(FlacOutput, DecodingAndTestingEndAtTheWholeRun)
{
    // The two literals have no comma between them and so form one read, in which done outdoes both
    // 35 and 70 %.
    EXPECT_EQ(replay_lines(flac::parse_record, {"x.flac: 35% complete\b\b\b\b\b\b\b\b\b\b\b\b70% complete"
                                                "\b\b\b\b\b\b\b\b\b\b\b\bdone         \r\n"}),
              "[P 1.000000]\n");
    // Here the comma makes two reads, so the figure gets its own line before ok brings the 1.0.
    EXPECT_EQ(replay_lines(flac::parse_record, {"x.flac: testing, 43% complete\b\b\b", "ok        \r\n"}),
              "[P 0.430000]\n[P 1.000000]\n");
}

TEST(FlacOutput, WarningsAndErrorsGoOutAsTheyCome)
{
    // Messages do not replace one another as figures do: both go out from one read, in the order
    // printed. Inside the text a quote and a closing bracket get a backslash, as they would
    // otherwise look like the end of the text or of the report line; the opening bracket stays
    // bare.
    EXPECT_EQ(replay_lines(flac::parse_record, {"WARNING: \"a.wav\" is not a WAVE file\r\nERROR: for encoding a raw file"
                                                " you must specify [--endian]\r\n"}),
              "[W \"WARNING: \\\"a.wav\\\" is not a WAVE file\"]\n"
              "[E \"ERROR: for encoding a raw file you must specify [--endian\\]\"]\n");
}

// Covers closing lines and an error as well as figures. A parser that began afresh at each read
// would take "2% complete", the tail of a cut "42% complete", for 0.02.
TEST(FlacOutput, AFigureCutAtAnyOffsetIsReportedOnceComplete)
{
    // Each record carries the \b or \r that ends it, and one also opens with \r. EXPECT_TRUE lets
    // the loop go on after a failure, so a single run shows every record that fails.
    for (const std::string_view record : {"x.wav: 42% complete, ratio=0.481\b"sv, "\r-: 42% complete, ratio=0.481\r"sv,
                                          "wrote 25457422 bytes, ratio=0.481\r"sv,
                                          "ERROR: can't open input file missing.wav\r"sv, "done         \r"sv,
                                          "x.flac: ok\r"sv})
        EXPECT_TRUE(reported_once_complete(flac::parse_record, record));
}

} // namespace
