// SPDX-License-Identifier: MIT
#include "wav_header.h"

namespace {

// Builds the header field by field, each number lowest byte first as RIFF wants:
// little_endian(44100, 4) gives the bytes 44 AC 00 00 in hex.
std::string little_endian(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

std::string wav_header(uint16_t block_align, uint32_t data_bytes, bool extra_chunk)
{
    std::string header = "RIFF" + little_endian(36 + data_bytes, 4) + "WAVE";
    // RIFF chunks are padded to an even length: the zero byte after "abc" is not counted in the
    // size 3.
    if (extra_chunk)
        header += "LIST" + little_endian(3, 4) + "abc" + std::string(1, '\0');
    header += "fmt " + little_endian(16, 4) + little_endian(1, 2) + little_endian(2, 2) + little_endian(44100, 4) +
              little_endian(44100U * block_align, 4) + little_endian(block_align, 2) + little_endian(16, 2);
    return header + "data" + little_endian(data_bytes, 4);
}
