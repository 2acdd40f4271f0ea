// SPDX-License-Identifier: MIT
// Vantrel_plugin-lame as a process: recorded lame runs replayed into it
// through a pipe, and real lame runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase LAME_RECORDINGS[] = {
    {"lame-3.100-cbr", {1.0, {}}},
    {"lame-3.100-vbr", {1.0, {}}},
    {"lame-3.100-stdin", {NO_PROGRESS, {}}},
    {"lame-3.100-error-missing",
     {NO_PROGRESS,
      {"E System error.", "E Could not open sound file \"missing.wav\".", "E Could not find \"missing.wav\".",
       "E Can't init infile 'missing.wav'"}}},
    {"lame-3.100-notwave", {1.0, {}}},
    {"lame-3.100-raw-warning", {1.0, {"W WARNING: libsndfile may ignore -r and perform fseek's on the input."}}},
    // No LAME tag at 8 kbps: the last panel's 30/30 is the end.
    {"lame-3.100-1khz", {1.0, {}}},
    {"lame-3.100-de-DE", {1.0, {}}},
    // Decoding: the frame counter is the figure, and its last frame the end.
    {"lame-3.100-decode", {1.0, {}}},
    {"lame-3.100-decode-missing", {NO_PROGRESS, {"E Could not find \"missing.mp3\".", "E Can't init infile 'missing.mp3'"}}},
    // A full disk: the panel's last frame line, 400/1150, is where it stopped;
    // the error is printed on that panel's last line.
    {"lame-3.100-disk-full", {0.347826, {"E Error writing mp3 output"}}},
    {"lame-3.100-read-only", {NO_PROGRESS, {"E Can't init outfile '/tmp/ro/o.mp3'"}}},
    // Ctrl-C: the last frame line, 4300/6892.
    {"lame-3.100-ctrl-c", {0.623912, {}}},
};

class LameRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(LameRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_LAME, GetParam(), true);
}

TEST_P(LameRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_LAME, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Lame, LameRecording, testing::ValuesIn(LAME_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> LAME_RUNS = {
    {"CBR", "lame pink.wav cbr.mp3", true, nullptr},
    {"VBR", "lame -V2 pink.wav vbr.mp3", true, nullptr},
    {"standard input, which lame shows no progress for", "lame - stdin.mp3 < pink.wav", false, nullptr},
    {"missing file", "lame missing.wav missing.mp3", false, "Could not open sound file"},
    {"decoding", "lame --quiet pink.wav decoded.mp3 && lame --decode decoded.mp3 decoded.wav", true, nullptr},
};

TEST(LameEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("lame", VANTREL_PLUGIN_LAME, LAME_RUNS);
}

TEST(LameEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("lame", VANTREL_PLUGIN_LAME, LAME_RUNS);
}

} // namespace
