// SPDX-License-Identifier: MIT
// Vantrel_plugin-wavpack as a process: recorded wavpack runs replayed into it
// through a pipe, and real wavpack runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase WAVPACK_RECORDINGS[] = {
    {"wavpack-5.6.0-standard", {1.0, {}}},
    {"wavpack-5.6.0-stdin-raw", {1.0, {}}},
    {"wavpack-5.6.0-error-missing", {NO_PROGRESS, {"E can't open file missing.wav!"}}},
    {"wavpack-5.6.0-error-notwave", {NO_PROGRESS, {"E notawave.wav is not a recognized file type!"}}},
    // wavpack stops at 5 %: that is where its progress ends.
    {"wavpack-5.6.0-truncated", {0.05, {"E couldn't read all samples; specify '-i' to ignore length in header"}}},
    {"wavpack-5.6.0-disk-full",
     {0.39, {"E can't write WavPack data, disk probably full!", "E can't close WavPack file!"}}},
    {"wavpack-5.6.0-read-only", {NO_PROGRESS, {"E can't create file /tmp/ro/o.wv!"}}},
    {"wavpack-5.6.0-ctrl-c", {0.55, {}}},
    {"wavpack-5.6.0-de-DE", {1.0, {}}},
    // No answer on /dev/null: wavpack quits, and its question is all it said.
    {"wavpack-5.6.0-overwrite-devnull", {NO_PROGRESS, {"W overwrite a.wv (yes/no/all)?"}}},
    // wvunpack: the same figures, and "restored" for "created".
    {"wvunpack-5.6.0-standard", {1.0, {}}},
    {"wvunpack-5.6.0-de-DE", {1.0, {}}},
    {"wvunpack-5.6.0-error-missing", {NO_PROGRESS, {"E can't open file"}}},
};

class WavpackRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(WavpackRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_WAVPACK, GetParam(), true);
}

TEST_P(WavpackRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_WAVPACK, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Wavpack, WavpackRecording, testing::ValuesIn(WAVPACK_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> WAVPACK_RUNS = {
    {"a file", "wavpack -y pink.wav -o file.wv", true, nullptr},
    {"standard input", "wavpack -y - -o stdin.wv < pink.wav", true, nullptr},
    {"text file named .wav", "wavpack -y notawave.wav -o notawave.wv", false, "notawave.wav is not"},
    {"wvunpack", "wavpack -q -y pink.wav -o decoded.wv && wvunpack -y decoded.wv -o decoded.wav", true, nullptr},
    {"wvunpack, missing file", "wvunpack missing.wv", false, "can't open file"},
};

TEST(WavpackEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("wavpack", VANTREL_PLUGIN_WAVPACK, WAVPACK_RUNS);
}

TEST(WavpackEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("wavpack", VANTREL_PLUGIN_WAVPACK, WAVPACK_RUNS);
}

} // namespace
