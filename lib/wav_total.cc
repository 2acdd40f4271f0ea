// SPDX-License-Identifier: MIT
#include "wav_total.h"

#include "text_part.h"

#include <cstdint>

namespace {

// Estimates an encode's length from the input's first bytes: one function picks the input path
// from the command line, the other walks the RIFF chunks to the data size. Neither opens a file,
// so the caller reads the header in between.
constexpr size_t RIFF_HEADER_BYTES = 12; // "RIFF", size, "WAVE"
constexpr size_t CHUNK_HEADER_BYTES = 8; // id, size
constexpr size_t BLOCK_ALIGN_AT = 12;    // within the "fmt " chunk's body

// The caller must have checked that `at + width` lies within `bytes`. The unsigned cast keeps
// bytes from 0x80 up from sign-extending over the higher ones.
[[nodiscard]] uint32_t little_endian(std::string_view bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

[[nodiscard]] bool ends_in_wav(std::string_view name)
{
    constexpr std::string_view SUFFIX = ".wav";
    if (name.size() < SUFFIX.size())
        return false;
    for (size_t i = 0; i < SUFFIX.size(); ++i) {
        const char c = name[name.size() - SUFFIX.size() + i];
        // Setting bit 0x20 lowers a letter; '.' already has it.
        if ((c | 0x20) != SUFFIX[i])
            return false;
    }
    return true;
}

} // namespace

int wav_frames(std::string_view header, long samples_per_frame, long* frames)
{
    if (header.size() < RIFF_HEADER_BYTES || text_part(header, 0, 4) != "RIFF" || text_part(header, 8, 4) != "WAVE")
        return -1;
    uint32_t block_align = 0;
    for (size_t at = RIFF_HEADER_BYTES; at + CHUNK_HEADER_BYTES <= header.size();) {
        const std::string_view id = text_part(header, at, 4);
        const uint32_t size = little_endian(header, at + 4, 4);
        const size_t body = at + CHUNK_HEADER_BYTES;
        if (id == "fmt " && body + BLOCK_ALIGN_AT + 2 <= header.size())
            block_align = little_endian(header, body + BLOCK_ALIGN_AT, 2);
        if (id == "data") {
            // The format chunk must come first, as its block size is the divisor below.
            if (block_align == 0)
                return -1;
            // With 4-byte blocks, 4612 bytes are 1153 samples, which round up to 2 frames of 1152.
            const long samples = static_cast<long>(size / block_align);
            *frames = (samples + samples_per_frame - 1) / samples_per_frame;
            return *frames > 0 ? 0 : -1;
        }
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    return -1;
}

const char* toolame_input(const char* const* encoder_argv)
{
    const char* input = nullptr;
    // An empty list ends at index 0, so that is tested before index 1 is read.
    for (size_t i = 1; encoder_argv[0] != nullptr && encoder_argv[i] != nullptr; ++i) {
        if (ends_in_wav(encoder_argv[i]))
            input = encoder_argv[i];
    }
    return input;
}
