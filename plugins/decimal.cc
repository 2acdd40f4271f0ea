// SPDX-License-Identifier: MIT
#include "decimal.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

// The white space strtol passes over: a blank, or \t \n \v \f \r, which
// stand next to each other in ASCII. Two tests a byte, as TooLAME's banner
// chunks can hold a kilobyte of blanks.
constexpr bool is_space(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

} // namespace

int read_decimal(std::string_view text, int32_t* value)
{
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    size_t at = 0;
    while (at < text.size() && is_space(text[at]))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at == text.size() || !is_decimal_digit(text[at]))
        return -1;
    int64_t magnitude = 0;
    // Past either limit the magnitude stops growing, so no run of digits overflows.
    for (; at < text.size() && is_decimal_digit(text[at]); ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), -low);
    *value = static_cast<int32_t>(std::clamp(negative ? -magnitude : magnitude, low, high));
    return 0;
}
