// SPDX-License-Identifier: MIT
// Where an encoder's console output divides into records: the line feed, the
// carriage return that redraws a line, and the backspace that redraws its end.
#pragma once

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

// Every separator is a control byte below this one, as few other bytes an
// encoder writes are (the tab is one): a word of text with no byte below it
// holds no separator.
constexpr unsigned char SEPARATORS_END = '\r' + 1;
static_assert(RECORD_SEPARATORS.find_first_not_of("\b\t\n\v\f\r") == std::string_view::npos);
