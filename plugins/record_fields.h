// SPDX-License-Identifier: MIT
// The pieces of an encoder's record that the lame, oggenc, opusenc, twolame
// and wavpack parsers read alike: blanks around a message, whole and decimal
// numbers, "DONE/TOTAL" counts, and messages known by how they start.
#pragma once

#include "plugin_core.h"

#include <cstddef>
#include <span>
#include <string_view>

// A message an encoder starts with fixed text: "ERROR: ", "Warning: ".
struct MessagePrefix {
    std::string_view prefix;
    RecordKind kind; // RECORD_WARNING or RECORD_ERROR
};

// `text` past its first `count` bytes, empty when it holds no more. Unlike
// substr it cannot throw, so the plugins carry none of the C++ runtime's
// exception code.
[[nodiscard]] constexpr std::string_view text_after(std::string_view text, size_t count)
{
    text.remove_prefix(count < text.size() ? count : text.size());
    return text;
}

// `text` without the blanks and tabs at either end.
[[nodiscard]] std::string_view trim_blanks(std::string_view text);

// The record, its blanks trimmed, as a warning or error when it starts with
// one of `prefixes` (the first that matches); otherwise RECORD_NOTHING.
[[nodiscard]] RecordReading message_by_prefix(std::string_view record, std::span<const MessagePrefix> prefixes);

// Reads an unsigned number at the start of `text`: digits, then optionally
// '.' and more digits ("19.0"). Returns the bytes it took and sets `value`,
// or returns 0, leaving `value` alone, when `text` starts with no digit or the
// number has more digits than a count of frames or samples ever needs.
[[nodiscard]] size_t read_unsigned_number(std::string_view text, double* value);

// Reads a percentage at the start of `text`: blanks, a number as above, then
// '%' ("  19.0%"). Returns the bytes it took, '%' included, and sets
// `fraction` to the percentage over 100, or returns 0, leaving `fraction`
// alone, when there is none or it exceeds 100.
[[nodiscard]] size_t read_percent(std::string_view text, double* fraction);

// Reads "DONE/TOTAL" (whole numbers, blanks before DONE allowed) at the start
// of `text` as the fraction DONE/TOTAL. Returns 0 and sets `fraction`, or -1
// when the counts are missing (lame's "0/     " before it knows its total),
// TOTAL is 0 or DONE exceeds it.
[[nodiscard]] int read_count_fraction(std::string_view text, double* fraction);

// Reads the percentage whose digits end right before `marker` ("42% done"
// with marker "% done") as a fraction. Returns 0 and sets `fraction`, or -1
// when `marker` is absent, no digit precedes it, or the figure exceeds 100.
[[nodiscard]] int read_percent_before(std::string_view text, std::string_view marker, double* fraction);
