// SPDX-License-Identifier: MIT
// Vantrel_plugin-musepack as a process beside mpcenc runs that fail, ask
// before overwriting or are stopped part way, and beside mpcdec, recorded
// and replayed into it through a pipe.
#include "encoder_runs.h"

namespace {

// The plugin's start report, 0, is the only progress of a run that never starts.
const RecordingCase MUSEPACK_RECORDINGS[] = {
    {"mpcenc-1.30.1-ctrl-c", {0.29, {}}},
    {"mpcenc-1.30.1-de-DE", {1.0, {}}},
    // mpcenc says nothing of a full disk and ends as if the file were whole.
    {"mpcenc-1.30.1-disk-full", {1.0, {}}},
    {"mpcenc-1.30.1-read-only", {0.0, {"E ERROR: Could not create output file '/tmp/ro/o.mpc'"}}},
    {"mpcenc-1.30.1-overwrite-no-piped",
     {0.0,
      {"W mpcenc: Output file 'existing.mpc' already exists, overwrite (Y/n)? No!!!", "E *** Canceled overwrite ***"}}},
    {"mpcenc-1.30.1-overwrite-no-typed",
     {0.0,
      {"W mpcenc: Output file 'existing.mpc' already exists, overwrite (Y/n)? No!!!", "E *** Canceled overwrite ***"}}},
    // No answer on /dev/null: the question is the last the run shows (the
    // shell's "Terminated" follows it on its line).
    {"mpcenc-1.30.1-overwrite-devnull",
     {0.0, {"W mpcenc: Output file 'existing.mpc' already exists, overwrite (Y/n)? Terminated"}}},
    // mpcdec prints no progress: its last line is its end.
    {"mpcdec-1.0.0-standard", {1.0, {}}},
    {"mpcdec-1.0.0-de-DE", {1.0, {}}},
    // Nor a word for a missing file: its banner, then status 1.
    {"mpcdec-1.0.0-error-missing", {0.0, {}}},
};

class MusepackRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(MusepackRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_MUSEPACK, GetParam(), true);
}

TEST_P(MusepackRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_MUSEPACK, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Musepack, MusepackRecording, testing::ValuesIn(MUSEPACK_RECORDINGS), recording_test_name);

} // namespace
