// SPDX-License-Identifier: MIT
// Vantrel_plugin-flac as a process beside flac's decoder and tester, and
// beside encoder runs that fail or are stopped part way: recorded runs
// replayed into it through a pipe, and real decodes and tests.
#include "encoder_runs.h"

namespace {

const RecordingCase FLAC_RECORDINGS[] = {
    // flac -d and -t end with "done" and "ok" in place of the figure.
    {"flac-1.4.2-decode", {1.0, {}}},
    {"flac-1.4.2-test", {1.0, {}}},
    // Each frame lost is a warning; the decode ends with an error, at its last figure.
    {"flac-1.4.2-decode-corrupt",
     {0.31,
      {"W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "E corrupt.flac: ERROR while decoding data"}}},
    {"flac-1.4.2-test-corrupt",
     {NO_PROGRESS,
      {"W corrupt.flac: *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "W *** Got error code 1:FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER",
       "W *** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC",
       "E corrupt.flac: ERROR while decoding data"}}},
    {"flac-1.4.2-decode-missing", {NO_PROGRESS, {"E missing.flac: ERROR initializing decoder"}}},
    // A full disk: flac stops at 41 % and removes its output.
    {"flac-1.4.2-disk-full", {0.41, {"E pink-600s.wav: ERROR during encoding"}}},
    {"flac-1.4.2-read-only", {NO_PROGRESS, {"E pink-30s.wav: ERROR initializing encoder"}}},
    {"flac-1.4.2-ctrl-c", {0.46, {}}},
    // "ratio=0,481": the figure itself is a whole number.
    {"flac-1.4.2-de-DE", {1.0, {}}},
};

class FlacRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(FlacRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_FLAC, GetParam(), true);
}

TEST_P(FlacRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_FLAC, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Flac, FlacRecording, testing::ValuesIn(FLAC_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> FLAC_DECODER_RUNS = {
    {"decoding", "flac -s -f -o decoded.flac pink.wav && flac -d -f -o decoded.wav decoded.flac", true, nullptr},
    {"testing", "flac -s -f -o tested.flac pink.wav && flac -t tested.flac", true, nullptr},
    {"decoding a missing file", "flac -d -f missing.flac", false, "missing.flac: ERROR"},
};

TEST(FlacDecoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("flac", VANTREL_PLUGIN_FLAC, FLAC_DECODER_RUNS);
}

TEST(FlacDecoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("flac", VANTREL_PLUGIN_FLAC, FLAC_DECODER_RUNS);
}

} // namespace
