// SPDX-License-Identifier: MIT
// twolame's records as twolame 0.4.0 prints them (tests/fixtures/recordings/twolame-*).
#include "encoder_readings.h"
#include "twolame.h"

namespace {

// Checks how twolame's terminal output becomes progress and messages. A row of the first table
// pairs one record with the kind, figure and message expected from twolame::parse_record, and both
// TwolameRecord tests run over it. The second table holds raw output split into reads, with the
// report lines that must come out. The figure is frame over total, not the printed percentage:
// 103/1149 is 0.0896 where the line says 8%. A total cut short gives nothing, as 3/11 left from
// 3/1149 would read as 0.27 instead of 0.0026.
const RecordCase TWOLAME_RECORDS[] = {
    {"frame line", "Encoding frame: 103/1149 (8%)", RECORD_FIGURE, 103.0 / 1149, ""},
    {"first frame line", "Encoding frame: 3/1149 (0%)", RECORD_FIGURE, 3.0 / 1149, ""},
    {"last frame line", "Encoding frame: 1149/1149 (100%)", RECORD_FIGURE, 1.0, ""},
    {"total unknown", "Encoding frame: 103", RECORD_NOTHING, 0.0, ""},
    {"more frames than the total", "Encoding frame: 1150/1149 (100%)", RECORD_NOTHING, 0.0, ""},
    {"a total of 0", "Encoding frame: 3/0 (0%)", RECORD_NOTHING, 0.0, ""},
    {"frame line cut after the slash", "Encoding frame: 3/", RECORD_NOTHING, 0.0, ""},
    {"frame line cut inside its total", "Encoding frame: 3/11", RECORD_NOTHING, 0.0, ""},
    {"counts past any encoder's", "Encoding frame: 1/9999999999999999999 (0%)", RECORD_NOTHING, 0.0, ""},
    {"closing line", "Encoding Finished.", RECORD_CLOSING, 1.0, ""},
    {"summary", "Total bytes written: 702.42 KB.", RECORD_NOTHING, 0.0, ""},
    {"banner", "[De-emph:Off     Copyright:No     Original:Yes]", RECORD_NOTHING, 0.0, ""},
    {"banner with a rate", "Input : 44100 Hz, 2 channels", RECORD_NOTHING, 0.0, ""},
    {"missing file", "Failed to open input file (missing.wav):", RECORD_ERROR, 0.0,
     "Failed to open input file (missing.wav):"},
    {"its reason, indented", "  System error : No such file or directory.", RECORD_ERROR, 0.0,
     "System error : No such file or directory."},
    {"reason for a text file named .wav", "  Format not recognised.", RECORD_ERROR, 0.0, "Format not recognised."},
    {"indent alone", "    ", RECORD_NOTHING, 0.0, ""},
    {"refused rate, from the library", "twolame_init_params(): invalid samplerate: 8000", RECORD_ERROR, 0.0,
     "twolame_init_params(): invalid samplerate: 8000"},
    {"refused rate, last line", "Error: configuring libtwolame encoder failed.", RECORD_ERROR, 0.0,
     "Error: configuring libtwolame encoder failed."},
    {"output it cannot write", "Failed to open output file: No such file or directory", RECORD_ERROR, 0.0,
     "Failed to open output file: No such file or directory"},
    {"library warning", "Warning: Can't do Joint Stereo with VBR, switching to normal stereo.", RECORD_WARNING, 0.0,
     "Warning: Can't do Joint Stereo with VBR, switching to normal stereo."},
    {"a frame line followed by other text", "Encoding frame: 331/1149 (28%) ", RECORD_FIGURE, 331.0 / 1149, ""},
    {"output in a read-only folder", "Failed to open output file: Read-only file system", RECORD_ERROR, 0.0,
     "Failed to open output file: Read-only file system"},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// Holds no state of its own: a test takes its row from GetParam(), so rows do not depend on their
// order.
class TwolameRecord : public testing::TestWithParam<RecordCase> {};

// A count that cannot be a fraction of its total must give no figure: 1150/1149 would exceed 1,
// and 3/0 would divide by zero.
TEST_P(TwolameRecord, ReadsAsTwolamePrintsIt)
{
    expect_reading(twolame::parse_record, GetParam());
}

// Runs over the same rows as the test above, so a new row has to hold for both helpers.
TEST_P(TwolameRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(twolame::parse_record, GetParam());
}

// With no name generator given, GoogleTest names the tests by row index, so a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Twolame, TwolameRecord, testing::ValuesIn(TWOLAME_RECORDS));

// Each inner string is one read. Within a read only the newest figure is reported, after any
// error: frames 3, 7 and 11 give just 11/1149 = 0.009574. A read that ends in a whole frame line
// gives its figure though no '\r' has followed yet. That is why the same full disk leaves 327/1149
// = 0.284595 when it comes in one read, but 331/1149 = 0.288077 when the error comes in a second.
const ChunkCase TWOLAME_CHUNKS[] = {
    {"several frame lines in one read give the newest",
     {"\rEncoding frame: 3/1149 (0%)\rEncoding frame: 7/1149 (0%)\rEncoding frame: 11/1149 (0%)\r"},
     "[P 0.009574]\n"},
    {"a frame line cut inside its total", {"\rEncoding frame: 103/11", "49 (8%)\r"}, "[P 0.089643]\n"},
    // The error is printed on the last frame line's line: it goes out, and
    // the figure before it stays the last.
    {"a full disk, right after the last frame line",
     {"\rEncoding frame: 327/1149 (28%)\rEncoding frame: 331/1149 (28%)error while writing to output file: No space "
      "left on device\r\n"},
     "[E \"error while writing to output file: No space left on device\"]\n[P 0.284595]\n"},
    {"a full disk after a frame line that went out whole",
     {"\rEncoding frame: 327/1149 (28%)\rEncoding frame: 331/1149 (28%)", "error while writing to output file: No "
      "space left on device\r\n"},
     "[P 0.288077]\n[E \"error while writing to output file: No space left on device\"]\n"},
    {"the last frame line and the closing line",
     {"\rEncoding frame: 1147/1149 (99%)\rEncoding frame: 1149/1149 (100%)\r\nEncoding Finished.\r\nTotal bytes written: 702.42 KB.\r\n"},
     "[P 1.000000]\n"},
    {"a failed open and its reason, each its own line",
     {"Failed to open input file (notawave.wav):\r\n  Format not recognised.\r\n"},
     "[E \"Failed to open input file (notawave.wav):\"]\n[E \"Format not recognised.\"]\n"},
};

// A separate fixture, as TestWithParam takes one parameter type and these rows are ChunkCase, not
// RecordCase.
class TwolameChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(TwolameChunks, GiveTheirReportLines)
{
    expect_lines(twolame::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Twolame, TwolameChunks, testing::ValuesIn(TWOLAME_CHUNKS));

} // namespace
