// SPDX-License-Identifier: MIT
// Where an encoder's console output divides into records: the line feed, the
// carriage return that redraws a line, and the backspace that redraws its end.
#pragma once

#include <string_view>

constexpr std::string_view RECORD_SEPARATORS = "\r\n\b";

[[nodiscard]] constexpr bool is_record_separator(char byte)
{
    return RECORD_SEPARATORS.find(byte) != std::string_view::npos;
}
