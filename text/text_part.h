// SPDX-License-Identifier: MIT
// Parts of a text, blanks and searches that cannot throw, unlike
// std::string_view::substr: one call that may throw links the C++ runtime's
// exception machinery into every program and host that uses it. The
// searches and the blank skipping stay linear over a record of kilobytes,
// whatever it holds.
#pragma once

#include "byte_words.h"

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
    return load_word(at) == EIGHT_BLANKS;
}

} // namespace text_detail

// A record is tens of bytes: a search of so few goes a word at a time,
// which costs less than the call and set-up of the C library's vectorised
// search. Longer texts go to that search.
constexpr size_t WORD_SEARCH_MOST = 64;

// Where `byte` first is in the `size` bytes at `at`, or nullptr, as memchr
// says.
[[nodiscard]] inline const char* find_byte(const char* at, size_t size, char byte)
{
    if (size > WORD_SEARCH_MOST)
        return static_cast<const char*>(memchr(at, byte, size));
    size_t done = 0;
    for (; done + WORD_BYTES <= size; done += WORD_BYTES) {
        const uint64_t found = bytes_equal(load_word(at + done), byte);
        if (found != 0)
            return at + done + first_marked_byte(found);
    }
    // The last bytes in a word that ends with the text, its first bytes
    // already looked at.
    if (done < size && size >= WORD_BYTES) {
        const uint64_t found = bytes_equal(load_word(at + size - WORD_BYTES), byte);
        return found == 0 ? nullptr : at + size - WORD_BYTES + first_marked_byte(found);
    }
    for (; done < size; ++done) {
        if (at[done] == byte)
            return at + done;
    }
    return nullptr;
}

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

namespace text_detail {

// Candidates a search by one byte tries before it hands the rest on.
constexpr int QUICK_SEARCH_TRIES = 16;

} // namespace text_detail

// Looks for `needle` from `*at` on by the C library's vectorised search for
// one of its bytes, `offset` into it, for a few tries. Returns where it
// starts; npos when it is not there; or nullptr-like `end` of the tries,
// leaving `*at` where the next search takes up, when the byte was too common.
[[nodiscard]] inline const char* try_by_byte(const char** at, const char* end, std::string_view needle,
                                             size_t offset, bool* absent)
{
    *absent = false;
    for (int tries = 0; tries < text_detail::QUICK_SEARCH_TRIES; ++tries) {
        if (static_cast<size_t>(end - *at) < needle.size()) {
            *absent = true;
            return nullptr;
        }
        const char* byte = find_byte(*at + offset, static_cast<size_t>(end - *at) - offset, needle[offset]);
        if (byte == nullptr) {
            *absent = true;
            return nullptr;
        }
        const char* start = byte - offset;
        if (static_cast<size_t>(end - start) >= needle.size() && memcmp(start, needle.data(), needle.size()) == 0)
            return start;
        *at = start + 1;
    }
    return nullptr;
}

// Where `needle` first starts in `text` at or after `from`, or npos. The
// quick way, the C library's vectorised search for the needle's first byte
// that is no blank, costs a few nanoseconds a kilobyte where that byte is
// rare; where it is not ("%%%%..." for "% done"), trying every place would
// take as long per byte as the needle is long, so after a few tries the
// search looks for its last byte that is no blank instead, and where both
// are common the C library's linear search takes the rest.
[[nodiscard]] inline size_t find_text(std::string_view text, std::string_view needle, size_t from = 0)
{
    if (from > text.size())
        return std::string_view::npos;
    if (needle.empty())
        return from;
    const char* const end = text.data() + text.size();
    const char* at = text.data() + from;
    // Blanks are the commonest bytes of console text: a needle's first and
    // last bytes that are none are looked for (" kbps" by its 'k').
    size_t first = 0;
    size_t last = needle.size() - 1;
    while (first < last && needle[first] == ' ')
        ++first;
    while (last > first && needle[last] == ' ')
        --last;
    for (const size_t offset : {first, last}) {
        bool absent = false;
        const char* found = try_by_byte(&at, end, needle, offset, &absent);
        if (found != nullptr)
            return static_cast<size_t>(found - text.data());
        if (absent)
            return std::string_view::npos;
    }
    const void* found = memmem(at, static_cast<size_t>(end - at), needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// True when `text` holds `needle`.
[[nodiscard]] inline bool holds_text(std::string_view text, std::string_view needle)
{
    return find_text(text, needle) != std::string_view::npos;
}
