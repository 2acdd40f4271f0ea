// SPDX-License-Identifier: MIT
// The header of a PCM WAV file, made for tests that count its frames.
#pragma once

#include <cstdint>
#include <string>

// RIFF, an optional chunk before "fmt " when `extra_chunk`, "fmt " of 16-bit
// stereo at 44.1 kHz with `block_align`, and "data" of `data_bytes`.
std::string wav_header(uint16_t block_align, uint32_t data_bytes, bool extra_chunk);
