// SPDX-License-Identifier: MIT
// Eight bytes of text worked on at once as one word, by masks with a bit
// for each byte: no branch for each byte, on records too short for the
// compiler's vector loops or the C library's vectorised searches.
#pragma once

#include <string.h>

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr size_t WORD_BYTES = sizeof(uint64_t);
constexpr uint64_t EACH_BYTE = 0x0101010101010101ULL;
constexpr uint64_t HIGH_BITS = EACH_BYTE * 0x80;
constexpr uint64_t LOW_SEVEN_BITS = EACH_BYTE * 0x7f;

// The word of the eight bytes at `at`, in memory order.
[[nodiscard]] inline uint64_t load_word(const char* at)
{
    uint64_t word = 0;
    memcpy(&word, at, WORD_BYTES);
    return word;
}

// The high bit of each byte of `word` that is not zero, and of no other.
[[nodiscard]] constexpr uint64_t nonzero_bytes(uint64_t word)
{
    return (((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & HIGH_BITS;
}

// The high bit of each byte of `word` that is `byte`, and of no other.
[[nodiscard]] constexpr uint64_t bytes_equal(uint64_t word, char byte)
{
    return ~nonzero_bytes(word ^ (EACH_BYTE * static_cast<unsigned char>(byte))) & HIGH_BITS;
}

// The high bit of each byte of `word` that is one of `bytes`, and of no other.
[[nodiscard]] constexpr uint64_t bytes_among(uint64_t word, std::string_view bytes)
{
    uint64_t found = 0;
    for (const char each : bytes)
        found |= bytes_equal(word, each);
    return found;
}

// Not zero when a byte of `word` is below `limit`, which is at most 0x80:
// then the first such byte, and maybe later ones, have their high bit set.
[[nodiscard]] constexpr uint64_t bytes_below(uint64_t word, unsigned char limit)
{
    return (word - EACH_BYTE * limit) & ~word & HIGH_BITS;
}

// The place in memory order of the first byte marked in `bytes`, a mask of
// high bits that is not zero.
[[nodiscard]] constexpr size_t first_marked_byte(uint64_t bytes)
{
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(bytes) : std::countl_zero(bytes);
    return static_cast<size_t>(bit) / CHAR_BIT;
}
