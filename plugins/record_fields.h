// SPDX-License-Identifier: MIT
// The fields of an encoder's record that the parsers read alike: messages
// known by how they start or by a word ("ERROR", "WARNING"), percentages
// and "DONE/TOTAL" counts. Built on the text toolkit (text/), which holds
// the parts, blanks, searches and numbers.
#pragma once

#include "number.h"
#include "plugin_core.h"
#include "text_part.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A message an encoder starts with fixed text: "ERROR: ", "Warning: ".
struct MessagePrefix {
    std::string_view prefix;
    RecordKind kind; // RECORD_WARNING or RECORD_ERROR
};

// A set of bytes, looked up in one step.
class ByteSet {
public:
    constexpr void add(char byte) { bits_[index(byte)] |= bit(byte); }
    [[nodiscard]] constexpr bool holds(char byte) const { return (bits_[index(byte)] & bit(byte)) != 0; }

private:
    static constexpr size_t BITS_PER_WORD = 64;
    static constexpr size_t BYTE_VALUES = UCHAR_MAX + 1;
    static constexpr size_t index(char byte) { return static_cast<unsigned char>(byte) / BITS_PER_WORD; }
    static constexpr uint64_t bit(char byte) { return uint64_t{1} << (static_cast<unsigned char>(byte) % BITS_PER_WORD); }
    std::array<uint64_t, BYTE_VALUES / BITS_PER_WORD> bits_{};
};

// An encoder's messages known by how they start, and the set of the bytes
// they start with: most records start with none of these, and are told so
// in one step rather than a comparison for each message.
template <size_t N>
struct MessagePrefixes {
    constexpr explicit MessagePrefixes(const std::array<MessagePrefix, N>& prefixes) : known(prefixes)
    {
        for (const MessagePrefix& each : known)
            first_bytes.add(each.prefix.front());
    }
    std::array<MessagePrefix, N> known;
    ByteSet first_bytes;
};

// message_by_prefix() of `start`, a record from its first byte that is no
// blank, that byte one of the prefixes' first bytes.
[[nodiscard]] RecordReading message_from_start(std::string_view start, std::span<const MessagePrefix> prefixes);

// The record, its blanks trimmed, as a warning or error when it starts with
// one of `prefixes` (the first that matches); otherwise RECORD_NOTHING.
// Inline, as most records start with none of the prefixes and are told so
// without a call.
template <size_t N>
[[nodiscard]] RecordReading message_by_prefix(std::string_view record, const MessagePrefixes<N>& prefixes)
{
    const std::string_view start = skip_blanks(record);
    if (start.empty() || !prefixes.first_bytes.holds(start.front()))
        return {};
    return message_from_start(start, prefixes.known);
}

// Texts a message ends with (": Permission denied"), and the set of their
// last bytes: most records end in none of these, and are told so in one step.
template <size_t N>
struct MessageEnds {
    constexpr explicit MessageEnds(const std::array<std::string_view, N>& ends) : known(ends)
    {
        for (const std::string_view each : known)
            last_bytes.add(each.back());
    }
    std::array<std::string_view, N> known;
    ByteSet last_bytes;
};

// True when `text` ends with one of `ends`, with more before it.
template <size_t N>
[[nodiscard]] constexpr bool ends_in_one(std::string_view text, const MessageEnds<N>& ends)
{
    if (text.empty() || !ends.last_bytes.holds(text.back()))
        return false;
    for (const std::string_view end : ends.known) {
        // Its first byte in place, before a call to compare the rest.
        if (text.size() > end.size() && text[text.size() - end.size()] == end.front() && text.ends_with(end))
            return true;
    }
    return false;
}

// The record, its blanks trimmed, as a warning or error when, so trimmed,
// it starts with one of `words` as a word of its own, or holds ": " and the
// word right after its first colon ("x.wav: WARNING: ..."): the first of
// `words`, in their order, found so. A word ends at a colon, a blank or the
// end. RECORD_NOTHING otherwise.
[[nodiscard]] RecordReading message_by_word(std::string_view record, std::span<const MessagePrefix> words,
                                            const ByteSet& first_bytes);

template <size_t N>
[[nodiscard]] RecordReading message_by_word(std::string_view record, const MessagePrefixes<N>& words)
{
    return message_by_word(record, words.known, words.first_bytes);
}

// Reads a percentage at the start of `text`: blanks, an encoder's figure
// (ENCODER_FIGURE: digits, then optionally a decimal mark of `marks` and
// more digits), then '%' ("  19.0%", "  4,8%"). Returns the bytes it took,
// '%' included, and sets `fraction` to the percentage over 100, or returns
// 0, leaving `fraction` alone, when there is none or it exceeds 100.
[[nodiscard]] size_t read_percent(std::string_view text, double* fraction, DecimalMarks marks = DECIMAL_POINT);

// Reads "DONE/TOTAL" (whole numbers, blanks before DONE allowed) at the start
// of `text` as the fraction DONE/TOTAL. Returns 0 and sets `fraction`, or -1
// when the counts are missing (lame's "0/     " before it knows its total),
// TOTAL is 0 or DONE exceeds it.
[[nodiscard]] int read_count_fraction(std::string_view text, double* fraction);

// Reads the percentage whose digits end right before `marker` ("42% done"
// with marker "% done") as a fraction. Returns 0 and sets `fraction`; 1 when
// the figure exceeds 100; -1 when `marker` is absent or no figure precedes it.
[[nodiscard]] int read_percent_before(std::string_view text, std::string_view marker, double* fraction);
