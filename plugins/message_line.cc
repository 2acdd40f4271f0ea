// SPDX-License-Identifier: MIT
#include "message_line.h"
#include "text_view.h"

#include <cstddef>

namespace {

constexpr std::string_view NAME_END = ": ";

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// `record` without the blanks around it. A plain loop: the library's search
// for any of a set of characters takes several times as long a byte, and
// TooLAME pads its banner with hundreds of blanks.
std::string_view trimmed(std::string_view record)
{
    size_t first = 0;
    while (first < record.size() && is_blank(record[first]))
        ++first;
    size_t end = record.size();
    while (end > first && is_blank(record[end - 1]))
        --end;
    return view_of(record, first, end - first);
}

// True when `text` starts with `word` as a word of its own: an input named
// "ERROR-take2.wav" is no error.
bool starts_with_word(std::string_view text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    const std::string_view rest = view_of(text, word.size());
    return rest.empty() || rest.front() == ':' || is_blank(rest.front());
}

} // namespace

int message_line(std::string_view record, std::string_view word, std::string_view* message)
{
    // Most records hold no such word; a search for it is the quickest no.
    if (record.find(word) == std::string_view::npos)
        return -1;
    const std::string_view text = trimmed(record);
    if (text.empty())
        return -1;
    const size_t name_end = text.find(NAME_END);
    const bool after_name = name_end != std::string_view::npos &&
                            starts_with_word(view_of(text, name_end + NAME_END.size()), word);
    if (!starts_with_word(text, word) && !after_name)
        return -1;
    *message = text;
    return 0;
}
