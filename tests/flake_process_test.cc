// SPDX-License-Identifier: MIT
// Vantrel_plugin-flake as a process: recorded flake runs replayed into it
// through a pipe, and real flake runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase FLAKE_RECORDINGS[] = {
    {"flake-0.11-standard", {1.0, {}}},
    {"flake-0.11-de-DE", {1.0, {}}},
    {"flake-0.11-overwrite", {1.0, {}}},
    {"flake-0.11-error-missing", {NO_PROGRESS, {"E error opening input file: missing.wav"}}},
    {"flake-0.11-error-notwave", {NO_PROGRESS, {"E invalid input file: notawave.wav"}}},
    {"flake-0.11-read-only", {NO_PROGRESS, {"E error opening output file: /tmp/ro/o.flac"}}},
    // flake says no word of a full disk and closes the cut file as a whole
    // one: what the plugin cannot know, it cannot report.
    {"flake-0.11-disk-full", {1.0, {}}},
};

class FlakeRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(FlakeRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_FLAKE, GetParam(), true);
}

TEST_P(FlakeRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_FLAKE, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Flake, FlakeRecording, testing::ValuesIn(FLAKE_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> FLAKE_RUNS = {
    {"a file", "flake pink.wav -o file.flac", true, nullptr},
    {"standard input", "flake - -o stdin.flac < pink.wav", true, nullptr},
    {"text file named .wav", "flake notawave.wav -o notawave.flac", false, "invalid input file: notawave.wav"},
};

TEST(FlakeEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("flake", VANTREL_PLUGIN_FLAKE, FLAKE_RUNS);
}

TEST(FlakeEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("flake", VANTREL_PLUGIN_FLAKE, FLAKE_RUNS);
}

} // namespace
