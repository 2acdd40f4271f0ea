// SPDX-License-Identifier: MIT
// The frames of an input WAV, from its header: TooLAME's total, which its
// plugin counts towards.
#pragma once

#include <string_view>

// TooLAME codes 1152 samples of each channel into one frame.
constexpr long TOOLAME_FRAME_SAMPLES = 1152;

// Reads the frame count from the start of a RIFF WAVE file: the samples per
// channel of its data chunk, divided by `samples_per_frame` and rounded
// up. Returns 0 with `frames` set, or -1 when `header` holds no format and
// data chunk of PCM with a block size.
[[nodiscard]] int wav_frames(std::string_view header, long samples_per_frame, long* frames);

// The input a TooLAME command line names: its last argument that ends in
// ".wav" in any case, or nullptr. `encoder_argv` is NULL-terminated.
[[nodiscard]] const char* toolame_input(const char* const* encoder_argv);
