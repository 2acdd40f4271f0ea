// SPDX-License-Identifier: MIT
// Parts of a text, blanks and searches that cannot throw, unlike
// std::string_view::substr: one call that may throw links the C++ runtime's
// exception machinery into every program and host that uses it. The
// searches and the blank skipping take a few nanoseconds over a record of
// kilobytes, whatever it holds.
#pragma once

#include <string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The part of `text` from `at` on, at most `count` bytes; empty past its end.
[[nodiscard]] constexpr std::string_view text_part(std::string_view text, size_t at,
                                                   size_t count = std::string_view::npos)
{
    if (at > text.size())
        return {};
    return std::string_view(text.data() + at, std::min(count, text.size() - at));
}

[[nodiscard]] constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

namespace text_detail {

// Eight blanks in a row, the common case, are passed over in one step.
constexpr uint64_t EIGHT_BLANKS = 0x2020202020202020ULL;

[[nodiscard]] inline bool eight_blanks_at(const char* at)
{
    uint64_t word = 0;
    memcpy(&word, at, sizeof word);
    return word == EIGHT_BLANKS;
}

} // namespace text_detail

// `text` from its first byte that is no blank or tab on.
[[nodiscard]] inline std::string_view skip_blanks(std::string_view text)
{
    size_t at = 0;
    while (at + sizeof(uint64_t) <= text.size() && text_detail::eight_blanks_at(text.data() + at))
        at += sizeof(uint64_t);
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return text_part(text, at);
}

// `text` without the blanks and tabs at either end.
[[nodiscard]] inline std::string_view trim_blanks(std::string_view text)
{
    text = skip_blanks(text);
    size_t end = text.size();
    while (end >= sizeof(uint64_t) && text_detail::eight_blanks_at(text.data() + end - sizeof(uint64_t)))
        end -= sizeof(uint64_t);
    while (end > 0 && is_blank(text[end - 1]))
        --end;
    return text_part(text, 0, end);
}

// Where `needle` first starts in `text` at or after `from`, or npos. The C
// library's search stays linear whatever the text, where a search for the
// first byte and then the rest takes as long per byte as the needle is long
// on a record of that byte ("%%%%" for "% done").
[[nodiscard]] inline size_t find_text(std::string_view text, std::string_view needle, size_t from = 0)
{
    if (from > text.size())
        return std::string_view::npos;
    if (needle.empty())
        return from;
    const void* found = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// True when `text` holds `needle`.
[[nodiscard]] inline bool holds_text(std::string_view text, std::string_view needle)
{
    return find_text(text, needle) != std::string_view::npos;
}
