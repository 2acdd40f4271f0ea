#include "decimal.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

constexpr bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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
