// SPDX-License-Identifier: MIT
// wavpack's records as wavpack 5.6.0 prints them (tests/fixtures/recordings/wavpack-*).
#include "encoder_readings.h"
#include "wavpack.h"

namespace {

// Checks how the output of wavpack and wvunpack becomes progress and messages, with one parser,
// wavpack::parse_record, for both programs. Rows of single records give the kind, figure and
// message expected, and rows of raw output give the report lines that must follow. The figure is
// the percentage before "done": 22 in "creating take2.wv,  22% done...", not the 2 of the name.
// The compression ratio in a closing line, such as 51.15%, is no progress, and that line counts as
// 1.0. Messages are expected without the blanks that pad them.
const RecordCase WAVPACK_RECORDS[] = {
    {"first figure, after the output's name", "creating o.wv,   4% done...", RECORD_FIGURE, 0.04, ""},
    {"figure after backspaces", "  9% done...", RECORD_FIGURE, 0.09, ""},
    {"two digits", " 53% done...", RECORD_FIGURE, 0.53, ""},
    {"100 percent", "100% done...", RECORD_FIGURE, 1.0, ""},
    {"above 100 percent", "101% done...", RECORD_NOTHING, 0.0, ""},
    {"above 100 percent in a line that ends as an error does", "101% done, disk probably full!", RECORD_NOTHING, 0.0,
     ""},
    {"name with digits", "creating take2.wv,  22% done...", RECORD_FIGURE, 0.22, ""},
    {"no figure yet", "creating o.wv,", RECORD_NOTHING, 0.0, ""},
    {"closing line, padded", "created o.wv in 0.07 secs (lossless, 51.15%)                                ",
     RECORD_CLOSING, 1.0, ""},
    {"closing line of unknown length", "created o.wv in 0.01 secs (lossless)                                ",
     RECORD_CLOSING, 1.0, ""},
    {"banner", " WAVPACK  Hybrid Lossless Audio Compressor  linux-gnu Version 5.6.0", RECORD_NOTHING, 0.0, ""},
    {"copyright", " Copyright (c) 1998 - 2022 David Bryant.  All Rights Reserved.", RECORD_NOTHING, 0.0, ""},
    {"missing file, padded", "can't open file missing.wav!                                ", RECORD_ERROR, 0.0,
     "can't open file missing.wav!"},
    {"text file named .wav", "notawave.wav is not a recognized file type!                                ",
     RECORD_ERROR, 0.0, "notawave.wav is not a recognized file type!"},
    {"truncated file", "couldn't read all samples; specify '-i' to ignore length in header                                ",
     RECORD_ERROR, 0.0, "couldn't read all samples; specify '-i' to ignore length in header"},
    {"warning that ends in '!'", "warning: couldn't update WavPack header with actual length!", RECORD_WARNING, 0.0,
     "warning: couldn't update WavPack header with actual length!"},
    {"library version warning", " WARNING: WAVPACK using libwavpack version 5.5.0, expected 5.6.0 (see README)",
     RECORD_WARNING, 0.0, "WARNING: WAVPACK using libwavpack version 5.5.0, expected 5.6.0 (see README)"},
    {"a full disk", "can't write WavPack data, disk probably full!                                ", RECORD_ERROR,
     0.0, "can't write WavPack data, disk probably full!"},
    {"the question before an overwrite", "overwrite a.wv (yes/no/all)? ", RECORD_WARNING, 0.0,
     "overwrite a.wv (yes/no/all)?"},
    {"wvunpack's figure", "restoring x.wav,   0% done...", RECORD_FIGURE, 0.0, ""},
    {"wvunpack's closing line", "restored x.wav in 0.18 secs (lossless, 51.15%)                                ",
     RECORD_CLOSING, 1.0, ""},
    {"restored without a time", "restored x.wav", RECORD_NOTHING, 0.0, ""},
    {"wvunpack's missing file, no name", "can't open file                                ", RECORD_ERROR, 0.0,
     "can't open file"},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

class WavpackRecord : public testing::TestWithParam<RecordCase> {};

// Several rows fix which rule wins when a record fits two. "101% done, disk probably full!" gives
// nothing, neither 1.01 nor an error, and a line that starts with "warning:" stays a warning
// though it ends in '!' as many errors here do.
TEST_P(WavpackRecord, ReadsAsWavpackPrintsIt)
{
    expect_reading(wavpack::parse_record, GetParam());
}

// Uses the same rows, among them records that end in padding or in a space, such as the overwrite
// question.
TEST_P(WavpackRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(wavpack::parse_record, GetParam());
}

// The first argument only prefixes the test names; the second must be the fixture's name, which
// ties these rows to both tests above.
INSTANTIATE_TEST_SUITE_P(Wavpack, WavpackRecord, testing::ValuesIn(WAVPACK_RECORDS));

// wavpack redraws its figure with backspaces: "  9% done..." is 12 characters, so 12 of '\b' come
// before the next one. They part records as '\r' does, and 4, 9 and 14 in one read give only 0.14.
// In two reads 4 and 9 are both reported, the first with no backspace after it yet. An error goes
// out ahead of the figure kept from the same read, so the 5% comes second although it was printed
// first.
const ChunkCase WAVPACK_CHUNKS[] = {
    {"several figures in one read give the newest",
     {"creating o.wv,   4% done...\b\b\b\b\b\b\b\b\b\b\b\b  9% done...\b\b\b\b\b\b\b\b\b\b\b\b 14% done...\b"},
     "[P 0.140000]\n"},
    {"a figure after its backspaces, one write each", {"creating o.wv,   4% done...", "\b\b\b\b\b\b\b\b\b\b\b\b  9% done..."},
     "[P 0.040000]\n[P 0.090000]\n"},
    {"the closing line after the last figure",
     {"\b\b\b\b\b\b\b\b\b\b\b\b 99% done...\rcreated o.wv in 0.06 secs (lossless, 51.15%)                                \r\n"},
     "[P 1.000000]\n"},
    {"an error after the last figure",
     {"creating o.wv,   4% done...\b\b\b\b\b\b\b\b\b\b\b\b  5% done...\rcouldn't read all samples; specify '-i' to ignore length in header                                \r\n"},
     "[E \"couldn't read all samples; specify '-i' to ignore length in header\"]\n[P 0.050000]\n"},
};

// Kept apart from WavpackRecord because its parameter is a ChunkCase, a list of reads rather than
// a single record.
class WavpackChunks : public testing::TestWithParam<ChunkCase> {};

// The expected text spells out the report lines with their order and six decimals, so a change in
// either means new rows here.
TEST_P(WavpackChunks, GiveTheirReportLines)
{
    expect_lines(wavpack::parse_record, GetParam());
}

// Shares the prefix Wavpack with the record tests; the fixture's name in the full test name keeps
// the two sets apart.
INSTANTIATE_TEST_SUITE_P(Wavpack, WavpackChunks, testing::ValuesIn(WAVPACK_CHUNKS));

} // namespace
