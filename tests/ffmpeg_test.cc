// SPDX-License-Identifier: MIT
// ffmpeg's records as ffmpeg 5.1.9 prints them (tests/fixtures/recordings/ffmpeg-*):
// the input's Duration as the total, the stats lines and the -progress blocks.
#include "encoder_readings.h"
#include "ffmpeg.h"
#include "process_harness.h"

#include <string>
#include <vector>

namespace {

// 5 minutes, in the microseconds a Duration is read in.
constexpr int64_t FIVE_MINUTES_US = 300000000;

// One record together with the total in force when it arrives. The test compares kind in every
// row, but fraction and announced only for the kind each belongs to, so the zeros in the other
// rows are fillers that check nothing.
struct TimedCase {
    const char* what;
    // Views the row's string literal, which lives as long as the program; a row built from a
    // temporary std::string would leave it dangling.
    std::string_view record;
    // Microseconds, the unit of FIVE_MINUTES_US. With 0 no length is known yet, and a stats time
    // then reads as RECORD_NOTHING.
    int64_t total; // what the banner announced so far
    RecordKind kind;
    double fraction;  // for RECORD_FIGURE
    int64_t announced; // for RECORD_TOTAL
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimedCase. Without it a failure would show the parameter as raw bytes instead of the case's
// words.
void PrintTo(const TimedCase& c, std::ostream* out)
{
    *out << c.what;
}

// A time cut short reads as nothing, since 25.2 may be the start of 25.28; out_time= with four of
// its six decimals is refused too. 01:02:03.45 is 3600 + 120 + 3.45 = 3723.45 s, or 3723450000
// microseconds. A Duration gives RECORD_TOTAL when it beats the total so far: 10 minutes replaces
// 5, 30 seconds does not. The fraction is not capped at this stage: 300.01 s of 300 is expected as
// a figure just above 1.
const TimedCase FFMPEG_TIMED_RECORDS[] = {
    {"the input's length", "  Duration: 00:05:00.00, bitrate: 1411 kb/s", 0, RECORD_TOTAL, 0.0, FIVE_MINUTES_US},
    {"with a start", "  Duration: 01:02:03.45, start: 0.025057, bitrate: 128 kb/s", 0, RECORD_TOTAL, 0.0,
     3723450000},
    {"a second input, longer", "  Duration: 00:10:00.00, bitrate: 1411 kb/s", FIVE_MINUTES_US, RECORD_TOTAL, 0.0,
     600000000},
    {"a second input, shorter: the longest stays", "  Duration: 00:00:30.00, bitrate: 1411 kb/s", FIVE_MINUTES_US,
     RECORD_NOTHING, 0.0, 0},
    {"a pipe's unknown length", "  Duration: N/A, bitrate: N/A", 0, RECORD_NOTHING, 0.0, 0},
    {"a length cut short", "  Duration: 00:05:00.0", 0, RECORD_NOTHING, 0.0, 0},
    {"the first stats line", "size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A    ", FIVE_MINUTES_US,
     RECORD_FIGURE, 0.0, 0},
    {"a stats line", "size=     256kB time=00:00:25.28 bitrate=  82.9kbits/s speed=50.6x    ", FIVE_MINUTES_US,
     RECORD_FIGURE, 25.28 / 300.0, 0},
    {"a video stats line", "frame=  250 fps=0.0 q=28.0 size=  256kB time=00:01:15.00 bitrate= 27.9kbits/s speed=15x",
     FIVE_MINUTES_US, RECORD_FIGURE, 0.25, 0},
    {"the last stats line", "size=    4749kB time=00:05:00.00 bitrate= 129.7kbits/s speed=67.7x    ",
     FIVE_MINUTES_US, RECORD_FIGURE, 1.0, 0},
    {"past the input's length: no fraction", "size=    4749kB time=00:05:00.01 bitrate= 129.7kbits/s speed=67.7x",
     FIVE_MINUTES_US, RECORD_FIGURE, 300.01 / 300.0, 0},
    {"a time still growing", "size=     256kB time=00:00:25.2", FIVE_MINUTES_US, RECORD_NOTHING, 0.0, 0},
    {"no time yet", "size=     256kB time=N/A bitrate=N/A", FIVE_MINUTES_US, RECORD_NOTHING, 0.0, 0},
    {"a time before the start", "size=       0kB time=-00:00:00.02 bitrate=N/A", FIVE_MINUTES_US, RECORD_NOTHING,
     0.0, 0},
    {"a stats line of an input of unknown length", "size=     256kB time=00:00:25.28 bitrate=  82.9kbits/s", 0,
     RECORD_NOTHING, 0.0, 0},
    {"-progress: the time", "out_time=00:00:22.337596", FIVE_MINUTES_US, RECORD_FIGURE, 22.337596 / 300.0, 0},
    {"-progress: the time still growing", "out_time=00:00:22.3375", FIVE_MINUTES_US, RECORD_NOTHING, 0.0, 0},
    {"-progress: the same time in microseconds is passed over", "out_time_us=22337596", FIVE_MINUTES_US,
     RECORD_NOTHING, 0.0, 0},
    {"-progress: the size", "total_size=262188", FIVE_MINUTES_US, RECORD_NOTHING, 0.0, 0},
};

class FfmpegTimedRecord : public testing::TestWithParam<TimedCase> {};

TEST_P(FfmpegTimedRecord, ReadsAgainstTheTotalSoFar)
{
    const TimedCase& c = GetParam();
    PluginArguments arguments;
    // The parser takes the running total as an argument and hands a new one back in the reading,
    // so each row sets its own and none depends on the row before.
    arguments.total = c.total;
    const RecordReading reading = ffmpeg::parse_record(c.record, arguments);
    // Fatal on a mismatch: the fraction or total of a reading of the wrong kind would tell nothing
    // more.
    ASSERT_EQ(reading.kind, c.kind);
    if (c.kind == RECORD_FIGURE) {
        // Allows 4 units in the last place, so the rows spell an uneven expected value as the
        // division itself, such as 25.28 / 300.0, rather than as a rounded decimal.
        EXPECT_DOUBLE_EQ(reading.fraction, c.fraction);
    }
    if (c.kind == RECORD_TOTAL) {
        EXPECT_EQ(reading.total, c.announced);
    }
}

// With no name generator the tests are numbered by row, from /0; a row put in the middle shifts
// the numbers after it, and a filter that names one by number then picks another.
INSTANTIATE_TEST_SUITE_P(Ffmpeg, FfmpegTimedRecord, testing::ValuesIn(FFMPEG_TIMED_RECORDS));

// Records whose reading needs no total, read with none.
const RecordCase FFMPEG_RECORDS[] = {
    {"the summary closes the run",
     "video:0kB audio:4698kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.091908%",
     RECORD_CLOSING, 1.0, ""},
    {"the summary of an output of unknown size",
     "video:0kB audio:2049kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown",
     RECORD_CLOSING, 1.0, ""},
    {"-progress: the end", "progress=end", RECORD_CLOSING, 1.0, ""},
    {"-progress: more to come", "progress=continue", RECORD_NOTHING, 0.0, ""},
    {"the banner", "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers", RECORD_NOTHING,
     0.0, ""},
    {"the input", "Input #0, wav, from 'pink-300s.wav':", RECORD_NOTHING, 0.0, ""},
    {"a warning, its colour removed", "Guessed Channel Layout for Input Stream #0.0 : stereo", RECORD_NOTHING, 0.0,
     ""},
    {"the encoder's last words", "[aac @ 0x5601fc7e21c0] Qavg: 1034.469", RECORD_NOTHING, 0.0, ""},
    {"a missing input", "missing.wav: No such file or directory", RECORD_ERROR, 0.0,
     "missing.wav: No such file or directory"},
    {"a text file named .wav", "notawave.wav: Invalid data found when processing input", RECORD_ERROR, 0.0,
     "notawave.wav: Invalid data found when processing input"},
    {"a read-only folder", "/tmp/ro/o.m4a: Read-only file system", RECORD_ERROR, 0.0,
     "/tmp/ro/o.m4a: Read-only file system"},
    {"a full disk", "av_interleaved_write_frame(): No space left on device", RECORD_ERROR, 0.0,
     "av_interleaved_write_frame(): No space left on device"},
    {"the trailer", "Error writing trailer of /tmp/full/o.m4a: No space left on device", RECORD_ERROR, 0.0,
     "Error writing trailer of /tmp/full/o.m4a: No space left on device"},
    {"the last word of a failed run", "Conversion failed!", RECORD_ERROR, 0.0, "Conversion failed!"},
    {"an overwrite refused on /dev/null",
     "File 'out.m4a' already exists. Overwrite? [y/N] Not overwriting - exiting", RECORD_ERROR, 0.0,
     "File 'out.m4a' already exists. Overwrite? [y/N] Not overwriting - exiting"},
    {"Ctrl-C", "Exiting normally, received signal 2.", RECORD_ERROR, 0.0, "Exiting normally, received signal 2."},
    {"a bad option", "Unrecognized option 'qq'.", RECORD_ERROR, 0.0, "Unrecognized option 'qq'."},
    {"no encoder for the output", "Encoder (codec none) not found for output stream #0:0", RECORD_ERROR, 0.0,
     "Encoder (codec none) not found for output stream #0:0"},
    {"a map that matches nothing", "Stream map '0:v' matches no streams.", RECORD_ERROR, 0.0,
     "Stream map '0:v' matches no streams."},
    {"the banner's stream mapping", "Stream mapping:", RECORD_NOTHING, 0.0, ""},
    {"a map that selects nothing", "Output file #0 does not contain any stream", RECORD_ERROR, 0.0,
     "Output file #0 does not contain any stream"},
    {"a repeated message", "    Last message repeated 1 times", RECORD_NOTHING, 0.0, ""},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// Both tests below run over the whole of FFMPEG_RECORDS, so a new row has to hold for the reading
// of the record and for its report once complete.
class FfmpegRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(FfmpegRecord, ReadsAsFfmpegPrintsIt)
{
    expect_reading(ffmpeg::parse_record, GetParam());
}

TEST_P(FfmpegRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(ffmpeg::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FfmpegRecord, testing::ValuesIn(FFMPEG_RECORDS));

// A std::string rather than a literal, so that + can join it to the literals in the rows. It must
// stand above FFMPEG_CHUNKS, whose initialiser reads it: such globals of one file are built in the
// order of their definitions.
const std::string BANNER = "Input #0, wav, from 'pink-300s.wav':\r\n  Duration: 00:05:00.00, bitrate: 1411 kb/s\r\n";

// Each comma-separated string in the inner braces is one read, and the total carries over from the
// read that held the banner. A read gives at most one figure, its newest: 30 s and then 60 s give
// 60 / 300 = 0.2 alone. In the -progress row out_time replaces the stats line's 22.33, giving
// 22.337596 / 300 = 0.074459, and progress=end turns a time past the length into a plain 1. An
// error goes out ahead of the figure of its read, though 112.22 / 300 = 0.374067 was printed
// before it.
const ChunkCase FFMPEG_CHUNKS[] = {
    {"stats lines over the banner's Duration",
     {BANNER + "size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A    \r",
      "size=     256kB time=00:01:15.00 bitrate=  82.9kbits/s speed=50.6x    \r"},
     "[P 0.000000]\n[P 0.250000]\n"},
    {"the newest time of a read, taken before its line ends",
     {BANNER + "size=  0kB time=00:00:30.00 bitrate=N/A\rsize=  256kB time=00:01:00.00 bitrate=  82.9kbits/s spe"},
     "[P 0.200000]\n"},
    {"no Duration, no figure: the summary alone",
     {"  Duration: N/A, bitrate: N/A\r\nsize=  256kB time=00:01:15.00 bitrate=  82.9kbits/s\r\n"
      "video:0kB audio:4698kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.091908%\r\n"},
     "[P 1.000000]\n"},
    {"-progress blocks between stats lines",
     {BANNER + "size=  256kB time=00:00:22.33 bitrate=  93.9kbits/s speed=44.6x    \rbitrate=  93.9kbits/s\r\n"
               "total_size=262188\r\nout_time_us=22337596\r\nout_time_ms=22337596\r\nout_time=00:00:22.337596\r\n"
               "dup_frames=0\r\ndrop_frames=0\r\nspeed=44.6x\r\nprogress=continue\r\n",
      "out_time_us=300001814\r\nout_time=00:05:00.001814\r\nprogress=end\r\n"},
     "[P 0.074459]\n[P 1.000000]\n"},
    {"a full disk: the errors",
     {BANNER + "size=  1536kB time=00:01:52.22 bitrate= 112.1kbits/s speed=74.8x    \r"
               "\x1b[48;5;0m\x1b[38;5;196mav_interleaved_write_frame(): No space left on device\r\n"
               "\x1b[0m    Last message repeated 1 times\r",
      "\x1b[48;5;0m\x1b[38;5;196mConversion failed!\r\n"},
     "[E \"av_interleaved_write_frame(): No space left on device\"]\n[P 0.374067]\n"
     "[E \"Conversion failed!\"]\n"},
};

class FfmpegChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(FfmpegChunks, GiveTheirReportLines)
{
    expect_lines(ffmpeg::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FfmpegChunks, testing::ValuesIn(FFMPEG_CHUNKS));

// A recorded run played one record a wake-up, so that every figure is
// reported: what the total was shows in each of them.
struct RunCase {
    // The fixture's base name; the test adds the recordings/ folder and the .log ending.
    const char* recording;
    // Every report line of the run in order, compared as one string, so a line too many fails the
    // row just as a missing one does.
    std::string lines;
};

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.recording;
}

// The middle figures tell which total was in force: 0.9415 is 37.66 s over 40, while over the
// shorter 30 s the same time would pass 1.25. In the cut run 0.3335 is 20.01 s over 60.
const RunCase FFMPEG_RUNS[] = {
    // Durations of 40 s and 30 s: the longer is the total.
    {"ffmpeg-5.1.9-two-inputs", "[P 0.000000]\n[P 0.941500]\n[P 1.000000]\n"},
    // Duration: N/A: no figure, the summary's 1.0 alone.
    {"ffmpeg-5.1.9-stdin-pipe", "[P 1.000000]\n"},
    // -t 20 of a minute: the figures stop at a third.
    {"ffmpeg-5.1.9-duration-cut", "[P 0.000000]\n[P 0.333500]\n[P 1.000000]\n"},
};

class FfmpegRun : public testing::TestWithParam<RunCase> {};

TEST_P(FfmpegRun, ReportsEachFigureOverTheTotalItsBannerGave)
{
    const std::string log = file_text(fixture_path("recordings/" + std::string(GetParam().recording) + ".log"));
    // An empty log would feed nothing, and the mismatch at the end would look like a parser that
    // finds no figures.
    ASSERT_FALSE(log.empty());
    // One replay has to serve the whole log, because it keeps the state between chunks: the stats
    // lines need the total that an earlier chunk's banner gave.
    RecordReplay replay = replay_for(ffmpeg::parse_record);
    std::string lines;
    for (size_t start = 0; start < log.size();) {
        // The carriage return stays with the piece it ends, so a \r\n is split and its \n opens
        // the next piece. After the last \r the rest of the log goes as one piece. Either way next
        // lies beyond start, so the loop comes to an end.
        const size_t end = log.find('\r', start);
        const size_t next = end == std::string::npos ? log.size() : end + 1;
        lines += feed_chunk(&replay, std::string_view(log).substr(start, next - start));
        start = next;
    }
    // What comes out only when the input ends belongs to the run too, so it is joined on before
    // the comparison.
    EXPECT_EQ(lines + end_input(&replay), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FfmpegRun, testing::ValuesIn(FFMPEG_RUNS));

} // namespace
