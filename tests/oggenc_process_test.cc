// SPDX-License-Identifier: MIT
// Vantrel_plugin-oggenc as a process: recorded oggenc runs replayed into it
// through a pipe, and real oggenc runs through pipes and under the tester.
#include "encoder_runs.h"

namespace {

const RecordingCase OGGENC_RECORDINGS[] = {
    {"oggenc-1.4.2-standard", {1.0, {}}},
    {"oggenc-1.4.2-stdin-raw", {1.0, {}}},
    {"oggenc-1.4.2-error-missing",
     {NO_PROGRESS, {"E ERROR: Cannot open input file \"missing.wav\": No such file or directory"}}},
    {"oggenc-1.4.2-error-notwave", {NO_PROGRESS, {"E ERROR: Input file \"notawave.wav\" is not a supported format"}}},
    // oggenc reaches its closing line, but the file it wrote is cut: no 1.0.
    {"oggenc-1.4.2-resample-1hz",
     {NO_PROGRESS,
      {"W WARNING: Resample rate specified as 1 Hz. Did you mean 1000 Hz?",
       "E BUG: Got zero samples from resampler: your file will be truncated. Please report this."}}},
    // A full disk: the error, then the closing line over the cut file.
    {"oggenc-1.4.2-disk-full", {0.356, {"E Failed writing data to output stream"}}},
    {"oggenc-1.4.2-read-only",
     {NO_PROGRESS, {"E ERROR: Cannot open output file \"/tmp/ro/o.ogg\": Read-only file system"}}},
    {"oggenc-1.4.2-ctrl-c", {0.743, {}}},
    // A decimal comma, "[  3,2%]", and French words.
    {"oggenc-1.4.2-de-DE", {1.0, {}}},
    {"oggenc-1.4.2-fr-FR", {1.0, {}}},
    {"oggenc-1.4.2-fr-FR-disk-full", {0.356, {"E \u00c9criture dans le flux de sortie infructueuse"}}},
    {"oggenc-1.4.2-fr-FR-error-missing",
     {NO_PROGRESS,
      {"E Erreur : impossible d'ouvrir le fichier d'entr\u00e9e \u00ab missing.wav \u00bb : Aucun fichier ou dossier de "
       "ce type"}}},
    // oggdec: the same figures, and no closing line after its 100.0.
    {"oggdec-1.4.2-standard", {1.0, {}}},
    {"oggdec-1.4.2-de-DE", {1.0, {}}},
    {"oggdec-1.4.2-error-missing", {NO_PROGRESS, {"E ERROR: Failed to open input file: No such file or directory"}}},
};

class OggencRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(OggencRecording, ReplayedAtItsPace)
{
    replay_recording(VANTREL_PLUGIN_OGGENC, GetParam(), true);
}

TEST_P(OggencRecording, InOneWrite)
{
    replay_recording(VANTREL_PLUGIN_OGGENC, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Oggenc, OggencRecording, testing::ValuesIn(OGGENC_RECORDINGS), recording_test_name);

const std::vector<EncoderCase> OGGENC_RUNS = {
    {"a file", "oggenc -o file.ogg pink.wav", true, nullptr},
    {"standard input", "oggenc -o stdin.ogg - < pink.wav", true, nullptr},
    {"raw standard input, of unknown length", "oggenc -r -o raw.ogg - < pink.wav", true, nullptr},
    {"text file named .wav", "oggenc -o notawave.ogg notawave.wav", false, "ERROR: Input file"},
    {"oggdec", "oggenc -Q -o decoded.ogg pink.wav && oggdec -o decoded.wav decoded.ogg", true, nullptr},
    {"oggdec, missing file", "oggdec missing.ogg", false, "ERROR: Failed to open input file"},
};

TEST(OggencEncoder, SeveralRunsThroughPipesAtOnce)
{
    run_encoders_through_pipes("oggenc", VANTREL_PLUGIN_OGGENC, OGGENC_RUNS);
}

TEST(OggencEncoder, SeveralRunsUnderTheTesterAtOnce)
{
    run_encoders_under_tester("oggenc", VANTREL_PLUGIN_OGGENC, OGGENC_RUNS);
}

} // namespace
