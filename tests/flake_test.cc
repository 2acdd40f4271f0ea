// SPDX-License-Identifier: MIT
// flake's records as flake 0.11 prints them (tests/fixtures/recordings/flake-*).
#include "encoder_readings.h"
#include "flake.h"

namespace {

// Each row holds a case name, one record, the kind it must read as, its progress, and the message
// expected of a warning or error. The percentage gives the figure, so 12% reads as 0.12. A line at
// 100% is still an ordinary figure; the added bytes field is what makes it the closing line.
// Errors keep the record's text whole, while the warning loses its leading space.
const RecordCase FLAKE_RECORDS[] = {
    {"first figure", "progress:   0% | ratio: 0.512 | bitrate: 723.2 kbps ", RECORD_FIGURE, 0.0, ""},
    {"two digits", "progress:  12% | ratio: 0.492 | bitrate: 694.4 kbps ", RECORD_FIGURE, 0.12, ""},
    {"100 percent, before the closing line", "progress: 100% | ratio: 0.490 | bitrate: 691.8 kbps ", RECORD_FIGURE,
     1.0, ""},
    {"no figure yet", "progress: ", RECORD_NOTHING, 0.0, ""},
    {"closing line", "progress: 100% | ratio: 0.490 | bitrate: 691.8 kbps | bytes: 25942273 ", RECORD_CLOSING, 1.0,
     ""},
    {"the input's length", "samples: 13230000 (5m0.000s)", RECORD_NOTHING, 0.0, ""},
    {"the input's name", "input file:  \"pink-300s.wav\"", RECORD_NOTHING, 0.0, ""},
    {"banner", "Flake: FLAC audio encoder", RECORD_NOTHING, 0.0, ""},
    {"missing file", "error opening input file: missing.wav", RECORD_ERROR, 0.0,
     "error opening input file: missing.wav"},
    {"text file named .wav", "invalid input file: notawave.wav", RECORD_ERROR, 0.0,
     "invalid input file: notawave.wav"},
    {"read-only folder", "error opening output file: /tmp/ro/o.flac", RECORD_ERROR, 0.0,
     "error opening output file: /tmp/ro/o.flac"},
    {"several inputs and one output", "cannot specify output file when using multiple input files", RECORD_ERROR, 0.0,
     "cannot specify output file when using multiple input files"},
    {"options outside the subset", " WARNING! The chosen encoding options are", RECORD_WARNING, 0.0,
     "WARNING! The chosen encoding options are"},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// Hands the same rows to both tests below, so a record's reading and its reporting are checked on
// identical text.
class FlakeRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(FlakeRecord, ReadsAsFlakePrintsIt)
{
    expect_reading(flake::parse_record, GetParam());
}

TEST_P(FlakeRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(flake::parse_record, GetParam());
}

// One instantiation serves both tests of the fixture: a row added to the table runs through each.
INSTANTIATE_TEST_SUITE_P(Flake, FlakeRecord, testing::ValuesIn(FLAKE_RECORDS));

// Cases list the reads in order, then the report lines they must give in total. In the first, 1%,
// 2% and 3% share one read, and just 0.030000 comes out although the 3% record is cut short. In
// the second, 99% and 100% come in separate reads and both are reported, but the two 100% lines
// give a single 1.000000.
const ChunkCase FLAKE_CHUNKS[] = {
    {"several figures in one read give the newest",
     {"\rprogress:   1% | ratio: 0.498 | bitrate: 702.7 kbps \rprogress:   2% | ratio: 0.494 | bitrate: 697.1 kbps "
      "\rprogress:   3% | ratio: 0.493 | bi"},
     "[P 0.030000]\n"},
    {"the closing line after 100 %",
     {"\rprogress:  99% | ratio: 0.490 | bitrate: 691.8 kbps ",
      "\rprogress: 100% | ratio: 0.490 | bitrate: 691.8 kbps \rprogress: 100% | ratio: 0.490 | bitrate: 691.8 kbps | "
      "bytes: 25942273 \r\n\r\n"},
     "[P 0.990000]\n[P 1.000000]\n"},
};

class FlakeChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(FlakeChunks, GiveTheirReportLines)
{
    expect_lines(flake::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Flake, FlakeChunks, testing::ValuesIn(FLAKE_CHUNKS));

} // namespace
