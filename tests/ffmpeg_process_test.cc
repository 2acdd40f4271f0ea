// SPDX-License-Identifier: MIT
// Vantrel_plugin-ffmpeg as a process: recorded ffmpeg runs replayed into it
// through a pipe, and real ffmpeg runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase FFMPEG_RECORDINGS[] = {
    {"ffmpeg-5.1.9-m4a", {1.0, {}}},
    {"ffmpeg-5.1.9-mp3", {1.0, {}}},
    {"ffmpeg-5.1.9-hide-banner-flac", {1.0, {}}},
    {"ffmpeg-5.1.9-de-DE", {1.0, {}}},
    {"ffmpeg-5.1.9-progress-pipe", {1.0, {}}},
    {"ffmpeg-5.1.9-nostats-progress-pipe", {1.0, {}}},
    // The longer input's Duration is the total: the figures reach 1 with it.
    {"ffmpeg-5.1.9-two-inputs", {1.0, {}}},
    // No Duration, no figure: the summary's 1.0 alone.
    {"ffmpeg-5.1.9-stdin-pipe", {1.0, {}}},
    // -t 20 of a minute: the figures stop at a third, the summary gives 1.0.
    {"ffmpeg-5.1.9-duration-cut", {1.0, {}}},
    {"ffmpeg-5.1.9-error-missing", {NO_PROGRESS, {"E missing.wav: No such file or directory"}}},
    {"ffmpeg-5.1.9-error-notwave", {NO_PROGRESS, {"E notawave.wav: Invalid data found when processing input"}}},
    {"ffmpeg-5.1.9-read-only", {NO_PROGRESS, {"E /tmp/ro/o.m4a: Read-only file system"}}},
    {"ffmpeg-5.1.9-overwrite-devnull",
     {NO_PROGRESS, {"E File 'out.m4a' already exists. Overwrite? [y/N] Not overwriting - exiting"}}},
    // A full disk: the figure ffmpeg reached stands, the summary gives no 1.0.
    {"ffmpeg-5.1.9-disk-full",
     {0.374067,
      {"E av_interleaved_write_frame(): No space left on device",
       "E Error writing trailer of /tmp/full/o.m4a: No space left on device",
       "E Error closing file /tmp/full/o.m4a: No space left on device", "E Conversion failed!"}}},
    // After Ctrl-C ffmpeg ends the file where it was and prints the summary
    // of a whole run; its last line is the one sign of the signal.
    {"ffmpeg-5.1.9-ctrl-c", {1.0, {"E Exiting normally, received signal 2."}}},
};

class FfmpegRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(FfmpegRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_FFMPEG, GetParam(), true);
}

TEST_P(FfmpegRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_FFMPEG, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FfmpegRecording, testing::ValuesIn(FFMPEG_RECORDINGS), recording_test_name);

// -nostdin: ffmpeg reads its keys from standard input, which a pipe's
// writer here shares with the test.
const std::vector<EncoderCase> FFMPEG_RUNS = {
    {"a file", "ffmpeg -nostdin -y -i pink.wav file.m4a", true, nullptr},
    {"-progress on standard output", "ffmpeg -nostdin -y -nostats -progress pipe:1 -i pink.wav progress.flac", true,
     nullptr},
    // ffmpeg words it by version (5.1 "notawave.wav: Invalid data found when
    // processing input", 7.1 "Error opening input file notawave.wav."): any
    // error will do.
    {"text file named .wav", "ffmpeg -nostdin -y -i notawave.wav notawave.m4a", false, ""},
};

TEST(FfmpegEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("ffmpeg", VANTREL_PLUGIN_FFMPEG, FFMPEG_RUNS);
}

TEST(FfmpegEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("ffmpeg", VANTREL_PLUGIN_FFMPEG, FFMPEG_RUNS);
}

} // namespace
