// SPDX-License-Identifier: MIT
// Vantrel_plugin-opusenc as a process: recorded opusenc runs replayed into it
// through a pipe, and real opusenc runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase OPUSENC_RECORDINGS[] = {
    {"opusenc-0.2-standard", {1.0, {}}},
    {"opusenc-0.2-stdin", {1.0, {}}},
    {"opusenc-0.2-raw-stdin", {1.0, {}}},
    {"opusenc-0.2-error-missing", {NO_PROGRESS, {"E missing.wav: No such file or directory"}}},
    {"opusenc-0.2-error-notwave", {NO_PROGRESS, {"E Error: unsupported input file: notawave.wav"}}},
    // A full disk: opusenc clears its line and aborts after 17 %.
    {"opusenc-0.2-disk-full", {0.17, {"E Encoding aborted: write failed"}}},
    {"opusenc-0.2-read-only", {NO_PROGRESS, {"E /tmp/ro/o.opus: Read-only file system"}}},
    {"opusenc-0.2-ctrl-c", {0.32, {}}},
    {"opusenc-0.2-de-DE", {1.0, {}}},
    // opusdec prints the time decoded, no share of the whole: its end alone is reported.
    {"opusdec-0.2-standard", {1.0, {}}},
    {"opusdec-0.2-error-missing", {NO_PROGRESS, {"E Failed to open 'missing.opus'."}}},
};

class OpusencRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(OpusencRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_OPUSENC, GetParam(), true);
}

TEST_P(OpusencRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_OPUSENC, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Opusenc, OpusencRecording, testing::ValuesIn(OPUSENC_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> OPUSENC_RUNS = {
    {"a file", "opusenc pink.wav file.opus", true, nullptr},
    {"standard input through a pipe", "cat pink.wav | opusenc - pipe.opus", true, nullptr},
    {"missing file", "opusenc missing.wav missing.opus", false, "missing.wav: No such file or directory"},
    {"opusdec", "opusenc --quiet pink.wav decoded.opus && opusdec decoded.opus decoded.wav", true, nullptr},
    {"opusdec, missing file", "opusdec missing.opus missing.wav", false, "Failed to open"},
};

TEST(OpusencEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("opusenc", VANTREL_PLUGIN_OPUSENC, OPUSENC_RUNS);
}

TEST(OpusencEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("opusenc", VANTREL_PLUGIN_OPUSENC, OPUSENC_RUNS);
}

} // namespace
