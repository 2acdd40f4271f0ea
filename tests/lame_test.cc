// SPDX-License-Identifier: MIT
// lame's records as lame 3.100 prints them (tests/fixtures/recordings/lame-*).
#include "encoder_readings.h"
#include "lame.h"

namespace {

// Progress comes from the frame counts, not the rounded percentage: 100/193 is about 0.518, though
// the line says 52%. A missing total, a total of 0 or a count past the total (200/193) gives
// nothing, while 0/1150 is a real figure of 0.0. A decoder line counts only once its bitrate is
// there; "Frame#     2/767" alone gives nothing. An error can follow a panel's numbers and an
// erase sequence on the same line, and its message must then start at the error text and lose the
// trailing space.
const RecordCase LAME_RECORDS[] = {
    {"frame line", "   100/193    (52%)|    0:00/    0:00|    0:00/    0:00|   158.29x|    0:00 ", RECORD_FIGURE,
     100.0 / 193, ""},
    {"first frame line with its total", "     0/1150   ( 0%)|    0:00/    0:00|    0:00/    0:00|   0.0000x|    0:00 ",
     RECORD_FIGURE, 0.0, ""},
    {"last frame line", "   193/193   (100%)|    0:00/    0:00|    0:00/    0:00|   159.83x|    0:00 ", RECORD_FIGURE, 1.0,
     ""},
    {"counts wider than the columns", "123456/123456 (100%)|   1:02/   1:02|", RECORD_FIGURE, 1.0, ""},
    {"first panel before the total is known", "     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  ",
     RECORD_NOTHING, 0.0, ""},
    {"more frames than the total", "   200/193   (103%)|    0:00/    0:00|", RECORD_NOTHING, 0.0, ""},
    {"a total of 0", "     0/0     ( 0%)|    0:00/    0:00|", RECORD_NOTHING, 0.0, ""},
    {"closing line", "Writing LAME Tag...done", RECORD_CLOSING, 1.0, ""},
    {"panel heading", "    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA ", RECORD_NOTHING, 0.0, ""},
    {"histogram line", "128 [ 90] *********************************************************************\x1b[K",
     RECORD_NOTHING, 0.0, ""},
    {"kbps line before the cursor moves up", "  128.0      100.0        98.5   1.0   0.5\x1b[K\x1b[A\x1b[A\x1b[A",
     RECORD_NOTHING, 0.0, ""},
    {"time bar", "-------00:27-------------------------------------------------------------------\x1b[K", RECORD_NOTHING,
     0.0, ""},
    {"banner", "Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=3", RECORD_NOTHING, 0.0, ""},
    {"ReplayGain after the run", "ReplayGain: +0.1dB", RECORD_NOTHING, 0.0, ""},
    {"raw input warning", "WARNING: libsndfile may ignore -r and perform fseek's on the input.", RECORD_WARNING, 0.0,
     "WARNING: libsndfile may ignore -r and perform fseek's on the input."},
    {"refused resample rate, then an ordinary run", "Illegal resample frequency: 7.000 kHz", RECORD_WARNING, 0.0,
     "Illegal resample frequency: 7.000 kHz"},
    {"libsndfile's error", "System error.", RECORD_ERROR, 0.0, "System error."},
    {"missing file", "Could not open sound file \"missing.wav\".", RECORD_ERROR, 0.0,
     "Could not open sound file \"missing.wav\"."},
    {"missing file, last line", "Can't init infile 'missing.wav'", RECORD_ERROR, 0.0, "Can't init infile 'missing.wav'"},
    {"output it cannot write", "Can't init outfile '/nonexist/o.mp3'", RECORD_ERROR, 0.0,
     "Can't init outfile '/nonexist/o.mp3'"},
    {"unsupported input", "Unsupported sample rate: 1", RECORD_ERROR, 0.0, "Unsupported sample rate: 1"},
    {"a full disk, on the panel's last line", "  128.0      100.0        99.6   0.2   0.1\x1b[KError writing mp3 output ",
     RECORD_ERROR, 0.0, "Error writing mp3 output"},
    {"a full disk on a line of its own", "Error writing mp3 output ", RECORD_ERROR, 0.0, "Error writing mp3 output"},
    {"a decoded frame", "Frame#     2/767    128 kbps  LMSR           ", RECORD_FIGURE, 2.0 / 767, ""},
    {"the last decoded frame", "Frame#   767/767    128 kbps   MS            ", RECORD_FIGURE, 1.0, ""},
    {"a decoded frame before its bitrate", "Frame#     2/767", RECORD_NOTHING, 0.0, ""},
    {"a decoded frame past the total", "Frame#   768/767    128 kbps   MS", RECORD_NOTHING, 0.0, ""},
    {"the decoder's input line", "input:  x.mp3  (44.1 kHz, 2 channels, MPEG-1 Layer III)", RECORD_NOTHING, 0.0, ""},
    {"the decoder's missing file", "Could not find \"missing.mp3\".", RECORD_ERROR, 0.0,
     "Could not find \"missing.mp3\"."},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// Both tests below run on every row of the table, so a new row needs no code of its own.
class LameRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(LameRecord, ReadsAsLamePrintsIt)
{
    expect_reading(lame::parse_record, GetParam());
}

// Uses the row's expected kind, progress and message again, this time for what is reported and not
// just for what the parser returns.
TEST_P(LameRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(lame::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lame, LameRecord, testing::ValuesIn(LAME_RECORDS));

// Expected lines cover all reads of a case together. With 100/1150 and 200/1150 in one read, only
// the newer is reported, as 200 / 1150 = 0.173913. A first panel without a total adds no line, so
// the next one's 0/1150 gives the first report, 0.000000. The last frame line and the closing line
// both mean 1.0 and give one report between them. A frame line split across two reads must come
// out once, as 0.086957. Errors are not thinned out like figures: three in one read give three
// lines in order, with the quotes inside them escaped by backslashes.
const ChunkCase LAME_CHUNKS[] = {
    {"several panels in one read give the newest",
     {"\r   100/1150   ( 9%)|    0:00/    0:00|\r\n 32 [  0] \x1b[K\r\n    0.0  \x1b[K\x1b[A\x1b[A\r   200/1150   (17%)|    0:00/    0:00|\r\n"},
     "[P 0.173913]\n"},
    {"the first panel gives nothing, the next its figure",
     {"\r     0/       ( 0%)|    0:00/     :  |\r\r\n", "\x1b[A\x1b[A\r     0/1150   ( 0%)|    0:00/    0:00|\r\n"},
     "[P 0.000000]\n"},
    {"the last panel and the closing line in one read",
     {"\r  1150/1150  (100%)|    0:00/    0:00|\r\n  128.0 \x1b[K\r\nWriting LAME Tag...done\r\nReplayGain: +0.1dB\r\n"},
     "[P 1.000000]\n"},
    {"a frame line cut by a read", {"\r   100/1150   ( 9%)|    0", ":00/    0:00|\r\n"}, "[P 0.086957]\n"},
    {"each error its own line",
     {"System error.\r\nCould not open sound file \"missing.wav\".\r\nCan't init infile 'missing.wav'\r\n"},
     "[E \"System error.\"]\n[E \"Could not open sound file \\\"missing.wav\\\".\"]\n"
     "[E \"Can't init infile 'missing.wav'\"]\n"},
};

// Kept apart from LameRecord because a parameterized fixture has one parameter type, and these
// cases are sequences of reads rather than single records.
class LameChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(LameChunks, GiveTheirReportLines)
{
    // The parser is passed as a function, so the shared check does the splitting into records and
    // lame::parse_record decides only what each one means.
    expect_lines(lame::parse_record, GetParam());
}

// The Lame prefix can be used twice because the fixture's name is part of the full test name, as
// in Lame/LameRecord and Lame/LameChunks.
INSTANTIATE_TEST_SUITE_P(Lame, LameChunks, testing::ValuesIn(LAME_CHUNKS));

} // namespace
