// SPDX-License-Identifier: MIT
// The Musepack plugin's record parser, fed what mpcenc 1.30.1, builds that
// put '|' between the columns, and the SV7 encoder mppenc print.
#include "musepack.h"
#include "encoder_readings.h"
#include "record_replay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using namespace std::literals;

// Each row holds a name, the record, the kind expected, the figure as a fraction of 1 and the
// message. The percentage is the number before the bitrate: " 45.1   93.5 kbps" gives 0.451, while
// "93.5 kbps" alone gives nothing. The range has two special ends: 0.0 is no news, and 100.0 is a
// closing record whose own figure stays 0.0. Messages are expected without the blanks around them.
const RecordCase RECORD_CASES[] = {
    {"an mpcenc status line", " 45.1   93.5 kbps 91.74x     9:00.8   20:00.0     0:05.8    0:13.0     0:07.1",
     RECORD_FIGURE, 0.451, ""},
    {"columns with '|' between them", " 45.1 |  93.5 kbps | 91.74x |    9:00.8", RECORD_FIGURE, 0.451, ""},
    {"a status line after other text", "banner tail    7.5   95.5 kbps 44.55x", RECORD_FIGURE, 0.075, ""},
    {"a percentage without its decimal", "  7   95.5 kbps 44.55x", RECORD_FIGURE, 0.07, ""},
    {"the first status line, at 0", "  0.0  504.6 kbps 51.22x     0:00.0", RECORD_NOTHING, 0.0, ""},
    {"the last status line", "100.0   93.5 kbps 92.03x    20:00.0   20:00.0", RECORD_CLOSING, 0.0, ""},
    {"above 100", "100.1   93.5 kbps", RECORD_NOTHING, 0.0, ""},
    {"a zero before another digit, as mpcenc never prints", "099.9   93.5 kbps", RECORD_NOTHING, 0.0, ""},
    {"a zero before the decimal mark", "  0.5   93.5 kbps", RECORD_FIGURE, 0.005, ""},
    {"the header line", "  -.-    -.- kbps  -.--x     -:--.-    -:--.-", RECORD_NOTHING, 0.0, ""},
    {"the column titles", "    %|avg.bitrate| speed|play time (proc/tot)| CPU time (proc/tot)| ETA", RECORD_NOTHING,
     0.0, ""},
    {"kbps at the start", " kbps", RECORD_NOTHING, 0.0, ""},
    {"a bitrate alone", "93.5 kbps", RECORD_NOTHING, 0.0, ""},
    {"a malformed number", " 4.5.1   93.5 kbps", RECORD_NOTHING, 0.0, ""},
    {"the banner", "MPC Encoder 1.30.1 --stable-- (C) 1999-2009 Buschmann/Klemm/Piecha/MDT", RECORD_NOTHING, 0.0,
     ""},
    {"a missing input, its colours removed", "ERROR: Unable to read or decode: 'missing.wav'", RECORD_ERROR, 0.0,
     "ERROR: Unable to read or decode: 'missing.wav'"},
    {"a text file named .wav", " ERROR: 'RIFF' not found in WAVE header!", RECORD_ERROR, 0.0,
     "ERROR: 'RIFF' not found in WAVE header!"},
    {"a truncated WAVE file", "WAVE file has incorrect header: header: 3.000 s, contents: 0.500 s    ", RECORD_WARNING,
     0.0, "WAVE file has incorrect header: header: 3.000 s, contents: 0.500 s"},
    {"the question before an overwrite, answered",
     "mpcenc: Output file 'existing.mpc' already exists, overwrite (Y/n)? No!!!", RECORD_WARNING, 0.0,
     "mpcenc: Output file 'existing.mpc' already exists, overwrite (Y/n)? No!!!"},
    {"the overwrite refused", "*** Canceled overwrite ***", RECORD_ERROR, 0.0, "*** Canceled overwrite ***"},
    {"mpcdec's last line", "2646000 samples decoded in 60 ms (988.43x)", RECORD_CLOSING, 0.0, ""},
    {"samples decoded without a count", "no samples decoded in time", RECORD_NOTHING, 0.0, ""},
    {"mpcdec's banner", "mpcdec - Musepack (MPC) decoder v1.0.0 (C) 2006-2009 MDT", RECORD_NOTHING, 0.0, ""},
};

// The empty fixture only ties the parameter type to the suite name that TEST_P and the
// instantiation below share.
class MusepackRecord : public testing::TestWithParam<RecordCase> {};

// The parser gets one whole record straight from the table here; splitting reads into records is
// left to the MusepackOutput tests.
TEST_P(MusepackRecord, SaysWhatTheRecordIs)
{
    expect_reading(musepack::parse_record, GetParam());
}

// With no name generator, gtest numbers the cases by their place in the table, so a row put in the
// middle renumbers those after it. The names in the rows have spaces, which gtest doesn't allow in
// test names.
INSTANTIATE_TEST_SUITE_P(Records, MusepackRecord, testing::ValuesIn(RECORD_CASES));

// Neither half of the banner, the column titles, the dashes nor the line at 0.0 may report
// anything. The one report left is 6.9, as 0.069.
TEST(MusepackOutput, TheStatusLinesAfterTheBannerCount)
{
    // The first read ends inside the banner, the next starts with its tail.
    EXPECT_EQ(replay_lines(musepack::parse_record,
                           {"\x1b[1m\rMPC Encoder 1.30.1 --stable-- (C) 1999-2009 Buschm",
                            "ann/Klemm\r\n\x1b[0m\r     \r\r\n    %|avg.bitrate| speed|\r\n"
                            "  -.-    -.- kbps  -.--x\r\r  0.0  504.6 kbps 51.22x\r\r  6.9   93.6 kbps 92.89x\r"}),
              "[P 0.069000]\n");
}

// The read holds 6.9, 15.0 and 23.1, and only the last is reported, so a reader that falls behind
// skips the older figures instead of replaying them.
TEST(MusepackOutput, SeveralStatusLinesInOneReadGiveTheNewest)
{
    EXPECT_EQ(replay_lines(musepack::parse_record,
                           {"\r  6.9   93.6 kbps 92.89x\r\r 15.0   93.6 kbps 95.12x\r\r 23.1   93.5 kbps 95.70x\r"}),
              "[P 0.231000]\n");
}

// 99.2 is followed by the closing 100.0 in the same read, so 0.992 is never reported. The parser
// gives a closing record the figure 0.0, so the 1.0 comes from the code that handles its kind.
TEST(MusepackOutput, TheLastStatusLineGivesTheWholeRunAtOnce)
{
    EXPECT_EQ(replay_lines(musepack::parse_record, {"\r 99.2   93.5 kbps\r\r100.0   93.5 kbps 92.03x\r\r\n"}),
              "[P 1.000000]\n");
}

// The escape sequences stand before the word and between it and its colon, so they must be gone
// for the message to read "ERROR:". The record of blanks before it reports nothing.
TEST(MusepackOutput, ErrorsLoseTheirColours)
{
    EXPECT_EQ(replay_lines(musepack::parse_record,
                           {"\r     \r\x1b[33;41;1mERROR\x1b[0m: Unable to read or decode: 'missing.wav'\r\n"}),
              "[E \"ERROR: Unable to read or decode: 'missing.wav'\"]\n");
}

// A pipe may end a read anywhere, even inside a number or an escape sequence. A figure taken too
// early would be wrong: " 45.1" cut after the 4 would read as 4 percent.
TEST(MusepackOutput, AStatusLineCutAtAnyOffsetIsReportedOnceComplete)
{
    // Every record here ends in a carriage return, the mark that it is complete. The three cover a
    // figure, the closing line and an error with colours.
    for (const std::string_view record : {"\r 45.1   93.5 kbps 91.74x     9:00.8   20:00.0     0:05.8\r"sv,
                                          "100.0   93.5 kbps 92.03x\r"sv,
                                          "\x1b[33;41;1mERROR\x1b[0m: Unable to read 'x.wav'\r"sv})
        EXPECT_TRUE(reported_once_complete(musepack::parse_record, record));
}

} // namespace
