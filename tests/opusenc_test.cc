// SPDX-License-Identifier: MIT
// opusenc's records as opusenc 0.2 prints them (tests/fixtures/recordings/opusenc-*).
#include "encoder_readings.h"
#include "opusenc.h"

namespace {

// Pins how opusenc::parse_record reads the status, closing, error and banner lines of opusenc and
// opusdec, and which report lines follow when such output comes in chunks. Single records go from
// one table through two parameterized tests, and a plain test adds file names that look like
// status lines. A second table holds raw output with its carriage returns and clearing blanks, and
// is checked against the printed lines.
const RecordCase OPUSENC_RECORDS[] = {
    {"percentage", "[/] 56% 00:02:48.54 84.3x realtime, 63.27 kbit/s", RECORD_FIGURE, 0.56, ""},
    {"first, padded", "[|]  0% 00:00:00.00    0x realtime,     0 kbit/s", RECORD_FIGURE, 0.0, ""},
    {"spinner as a backslash", "[\\] 43% 00:02:11.18 65.6x realtime, 63.26 kbit/s", RECORD_FIGURE, 0.43, ""},
    {"100 percent", "[-] 100% 00:05:00.00  150x realtime, 63.27 kbit/s", RECORD_FIGURE, 1.0, ""},
    {"above 100 percent", "[-] 101% 00:05:00.00  150x realtime, 63.27 kbit/s", RECORD_NOTHING, 0.0, ""},
    {"length unknown", "[|] 00:00:00.00    0x realtime,     0 kbit/s", RECORD_NOTHING, 0.0, ""},
    {"blanks that clear the line", "                                                 ", RECORD_NOTHING, 0.0, ""},
    {"closing line", "Encoding complete", RECORD_CLOSING, 1.0, ""},
    {"summary with a percentage", "      Overhead: 1% (container+metadata)", RECORD_NOTHING, 0.0, ""},
    {"summary", "         Wrote: 2397434 bytes, 15001 packets, 303 pages", RECORD_NOTHING, 0.0, ""},
    {"banner", "   Input: 44.1 kHz, 2 channels", RECORD_NOTHING, 0.0, ""},
    {"missing file", "missing.wav: No such file or directory", RECORD_ERROR, 0.0,
     "missing.wav: No such file or directory"},
    {"unreadable file", "/root/x.wav: Permission denied", RECORD_ERROR, 0.0, "/root/x.wav: Permission denied"},
    {"system message alone", ": No such file or directory", RECORD_NOTHING, 0.0, ""},
    {"text file named .wav", "Error: unsupported input file: notawave.wav", RECORD_ERROR, 0.0,
     "Error: unsupported input file: notawave.wav"},
    {"bad option", "Invalid complexity: 20", RECORD_ERROR, 0.0, "Invalid complexity: 20"},
    {"header error", "ERROR: Preposterous sample rate in WAV header: 0 Hz", RECORD_ERROR, 0.0,
     "ERROR: Preposterous sample rate in WAV header: 0 Hz"},
    {"header warning", "Warning: INVALID format chunk in wav header.", RECORD_WARNING, 0.0,
     "Warning: INVALID format chunk in wav header."},
    {"a full disk", "Encoding aborted: write failed", RECORD_ERROR, 0.0, "Encoding aborted: write failed"},
    {"output in a read-only folder", "/tmp/ro/o.opus: Read-only file system", RECORD_ERROR, 0.0,
     "/tmp/ro/o.opus: Read-only file system"},
    {"opusdec's time decoded, no share of the whole", "[/] 00:00:06", RECORD_NOTHING, 0.0, ""},
    {"opusdec's closing line", "Decoding complete.        ", RECORD_CLOSING, 1.0, ""},
    {"opusdec's banner", "Decoding to 44100 Hz (2 channels)", RECORD_NOTHING, 0.0, ""},
    {"opusdec's missing file", "Failed to open 'missing.opus'.", RECORD_ERROR, 0.0, "Failed to open 'missing.opus'."},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// The parameterized tests register as Opusenc/OpusencRecord, which keeps them apart from the plain
// TEST with the same suite name further down; that one uses neither this fixture nor the table.
class OpusencRecord : public testing::TestWithParam<RecordCase> {};

// A percentage counts only after the spinner: "[/] 56%" gives 0.56, but "Overhead: 1%" gives
// nothing, and so does "[-] 101%", being past the whole. A system message needs a name before its
// colon: "missing.wav: No such file or directory" is an error, the same text starting at the colon
// is not.
TEST_P(OpusencRecord, ReadsAsOpusencPrintsIt)
{
    // The kind matters as much as the fraction: "0%" is a figure of 0.0, while a record read as
    // nothing also carries 0.0.
    expect_reading(opusenc::parse_record, GetParam());
}

// Holds for opusdec's closing line too, whose trailing blanks must not keep it from being read as
// closing.
TEST_P(OpusencRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(opusenc::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Opusenc, OpusencRecord, testing::ValuesIn(OPUSENC_RECORDS));

// A figure's digits never decide what a record is: with 18 % or 180 %, a
// name that starts like a status line is a file that cannot be opened. (Its
// start, still growing, gives a figure, as any status line's would.)
TEST(OpusencRecord, ANameThatStartsLikeAStatusLineIsAFailedOpenWhateverItsDigits)
{
    // Both percentages are needed: 18 is a valid figure and 180 is not, so a parser that tested
    // the range before the system message could read the two differently. The record is also the
    // expected message, so the part that looks like a status line must be kept in it.
    for (const char* record : {"[a] 18% x.wav: No such file or directory", "[a] 180% x.wav: No such file or directory"})
        expect_reading(opusenc::parse_record, {"missing file", record, RECORD_ERROR, 0.0, record});
}

// The last record may have no end yet: the first row stops after "kbit/s" with no carriage return
// and still expects 0.13. Blanks that clear the line must not displace a figure, and a closing
// line in the same read as 61 % leaves only 1.000000.
const ChunkCase OPUSENC_CHUNKS[] = {
    {"the clearing blanks and the line in one write, the line left unended",
     {"\r                                                 \r[/] 13% 00:00:41.60 41.6x realtime, 71.16 kbit/s"},
     "[P 0.130000]\n"},
    {"several lines in one read give the newest",
     {"\r[|]  0% 00:00:00.00    0x realtime,     0 kbit/s\r      \r[/] 13% 00:00:41.60 41.6x realtime, 71.16 kbit/s\r   \r"},
     "[P 0.130000]\n"},
    {"the closing line", {"\r[-] 61% 00:03:05.76 92.9x realtime, 63.28 kbit/s\r    \rEncoding complete\r\n"},
     "[P 1.000000]\n"},
    {"length unknown gives only the closing line",
     {"\r[|] 00:00:00.00    0x realtime,     0 kbit/s\r   \rEncoding complete\r\n"}, "[P 1.000000]\n"},
    {"an input it cannot open", {"missing.wav: No such file or directory\r\n"},
     "[E \"missing.wav: No such file or directory\"]\n"},
};

// Every row here is a single read; a record split between two reads is covered by oggenc's chunk
// table.
class OpusencChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(OpusencChunks, GiveTheirReportLines)
{
    expect_lines(opusenc::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Opusenc, OpusencChunks, testing::ValuesIn(OPUSENC_CHUNKS));

} // namespace
