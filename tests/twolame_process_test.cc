// SPDX-License-Identifier: MIT
// Vantrel_plugin-twolame as a process: recorded twolame runs replayed into it
// through a pipe, and real twolame runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase TWOLAME_RECORDINGS[] = {
    {"twolame-0.4.0-standard", {1.0, {}}},
    {"twolame-0.4.0-stdin-raw", {1.0, {}}},
    {"twolame-0.4.0-error-missing",
     {NO_PROGRESS, {"E Failed to open input file (missing.wav):", "E System error : No such file or directory."}}},
    {"twolame-0.4.0-error-notwave",
     {NO_PROGRESS, {"E Failed to open input file (notawave.wav):", "E Format not recognised."}}},
    {"twolame-0.4.0-error-8khz",
     {NO_PROGRESS,
      {"E twolame_get_version_for_samplerate: 8000 is not a legal sample rate",
       "E twolame_init_params(): invalid samplerate: 8000", "E Error: configuring libtwolame encoder failed."}}},
    // A full disk: the error comes right after the frame line of 331/1149,
    // on its line; 327/1149 is the last whole figure.
    {"twolame-0.4.0-disk-full", {0.284595, {"E error while writing to output file: No space left on device"}}},
    {"twolame-0.4.0-read-only", {NO_PROGRESS, {"E Failed to open output file: Read-only file system"}}},
    {"twolame-0.4.0-de-DE", {1.0, {}}},
};

class TwolameRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(TwolameRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_TWOLAME, GetParam(), true);
}

TEST_P(TwolameRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_TWOLAME, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Twolame, TwolameRecording, testing::ValuesIn(TWOLAME_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> TWOLAME_RUNS = {
    {"a file", "twolame pink.wav file.mp2", true, nullptr},
    {"raw standard input, of unknown length", "twolame -r - raw.mp2 < pink.wav", true, nullptr},
    {"refused sample rate", "twolame pink-8k.wav refused.mp2", false, "twolame_"},
};

TEST(TwolameEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("twolame", VANTREL_PLUGIN_TWOLAME, TWOLAME_RUNS);
}

TEST(TwolameEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("twolame", VANTREL_PLUGIN_TWOLAME, TWOLAME_RUNS);
}

} // namespace
