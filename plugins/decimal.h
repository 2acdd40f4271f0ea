// SPDX-License-Identifier: MIT
// Whole numbers in encoder output, read the way strtol reads base 10.
#pragma once

#include <cstdint>
#include <string_view>

constexpr bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal integer from the start of `text` as strtol does in base 10:
// leading white space, an optional sign, then digits up to the first other
// character; a value beyond the signed 32-bit range gives the nearest limit.
// Returns 0 with `value` set, or -1, leaving it alone, when no digit follows
// the white space and the sign.
[[nodiscard]] int read_decimal(std::string_view text, int32_t* value);
