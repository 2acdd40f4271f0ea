// SPDX-License-Identifier: MIT
#include "message_line.h"

#include <cstddef>

namespace {

constexpr std::string_view BLANKS = " \t";
constexpr std::string_view NAME_END = ": ";

} // namespace

int message_line(std::string_view record, std::string_view word, std::string_view* message)
{
    const size_t first = record.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return -1;
    const std::string_view text = record.substr(first, record.find_last_not_of(BLANKS) - first + 1);
    const size_t name_end = text.find(NAME_END);
    const bool after_name = name_end != std::string_view::npos &&
                            text.substr(name_end + NAME_END.size()).starts_with(word);
    if (!text.starts_with(word) && !after_name)
        return -1;
    *message = text;
    return 0;
}
