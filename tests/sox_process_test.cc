// SPDX-License-Identifier: MIT
// Vantrel_plugin-sox as a process: recorded sox runs replayed into it through
// a pipe, and real sox runs through pipes and under the tester.
#include "encoder_runs.h"
#include "temp_folder.h"

namespace {

const RecordingCase SOX_RECORDINGS[] = {
    {"sox-14.4.2-flac", {1.0, {}}},
    {"sox-14.4.2-rate", {1.0, {}}},
    {"sox-14.4.2-gain-reverb", {1.0, {}}},
    {"sox-14.4.2-tempo", {1.0, {}}},
    // The effects stop reading at a fifth of the input; "Done." says the run is whole.
    {"sox-14.4.2-trim", {1.0, {}}},
    {"sox-14.4.2-de-DE", {1.0, {}}},
    {"sox-14.4.2-error-missing",
     {NO_PROGRESS, {"E sox FAIL formats: can't open input file `missing.wav': No such file or directory"}}},
    {"sox-14.4.2-error-notwave",
     {NO_PROGRESS, {"E sox FAIL formats: can't open input file `notawave.wav': WAVE: RIFF header not found"}}},
    {"sox-14.4.2-read-only",
     {NO_PROGRESS, {"E sox FAIL formats: can't open output file `/tmp/ro/o.flac': Read-only file system"}}},
    // sox prints one more figure after Ctrl-C, and says the file is cut short.
    {"sox-14.4.2-ctrl-c", {0.483, {"E Aborted."}}},
};

class SoxRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(SoxRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_SOX, GetParam(), true);
}

TEST_P(SoxRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_SOX, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Sox, SoxRecording, testing::ValuesIn(SOX_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> SOX_RUNS = {
    {"a file", "sox -S pink.wav file.flac", true, nullptr},
    {"an effect", "sox -S pink.wav rate.wav rate 48k", true, nullptr},
    {"text file named .wav", "sox -S notawave.wav notawave.flac", false, "sox FAIL formats: can't open input file"},
};

TEST(SoxEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("sox", VANTREL_PLUGIN_SOX, SOX_RUNS);
}

TEST(SoxEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("sox", VANTREL_PLUGIN_SOX, SOX_RUNS);
}

// sox reports a share of the input only for a file whose length it knows,
// so the noise is made into a file first; resampling it keeps sox busy for
// a second or so.
TEST(SoxOnPipe, FollowsARealSoxRunToItsEnd)
{
    if (!program_available("sox"))
        GTEST_SKIP() << "sox is not installed";
    const TempFolder folder;
    const std::string input = shell_quote(folder.file("noise.wav"));
    const ProcessRun run = run_to_end(
        {.argv = {VANTREL_PLUGIN_SOX},
         .input_command = "sox -n -r 44100 -c 2 -b 16 " + input + " synth 30 pinknoise && sox -S " + input +
                          " -t flac -C 8 /dev/null rate -v 192k 2>&1"});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    std::vector<double> values;
    for (size_t at = run.out.find("[P "); at != std::string::npos; at = run.out.find("[P ", at + 1))
        values.push_back(std::stod(run.out.substr(at + 3)));
    EXPECT_TRUE(valid_rising_progress(values, 1.0)) << run.out;
    EXPECT_EQ(run.out.find("[E "), std::string::npos) << run.out;
}

} // namespace
