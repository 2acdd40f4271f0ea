// SPDX-License-Identifier: MIT
// Where an encoder's console output divides into records: the line feed, the
// carriage return that redraws a line, and the backspace that redraws its end.
#pragma once

#include "byte_words.h"

#include <cstdint>
#include <string_view>

constexpr std::string_view RECORD_SEPARATORS = "\r\n\b";

// Compared one by one: find() would call the C library's search for each
// byte, and this runs for every byte a record cutter looks at.
[[nodiscard]] constexpr bool is_record_separator(char byte)
{
    bool separator = false;
    for (const char each : RECORD_SEPARATORS)
        separator |= byte == each;
    return separator;
}

// The high bit of each byte of `word` that is a separator, and of no other.
[[nodiscard]] constexpr uint64_t separator_bytes(uint64_t word)
{
    uint64_t separators = 0;
    for (const char each : RECORD_SEPARATORS)
        separators |= ~nonzero_bytes(word ^ (EACH_BYTE * static_cast<unsigned char>(each)));
    return separators & HIGH_BITS;
}
