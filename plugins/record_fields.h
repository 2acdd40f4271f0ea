// SPDX-License-Identifier: MIT
// The fields of an encoder's record that the parsers read alike: messages
// known by how they start or by a word ("ERROR", "WARNING"), percentages
// and "DONE/TOTAL" counts. Built on the text toolkit (text/), which holds
// the parts, blanks, searches and numbers.
#pragma once

#include "number.h"
#include "plugin_core.h"
#include "text_part.h"

#include <cstddef>
#include <span>
#include <string_view>

// A message an encoder starts with fixed text: "ERROR: ", "Warning: ".
struct MessagePrefix {
    std::string_view prefix;
    RecordKind kind; // RECORD_WARNING or RECORD_ERROR
};

// The record, its blanks trimmed, as a warning or error when it starts with
// one of `prefixes` (the first that matches); otherwise RECORD_NOTHING.
[[nodiscard]] RecordReading message_by_prefix(std::string_view record, std::span<const MessagePrefix> prefixes);

// Returns 0 and sets `message` to the record without the blanks around it
// when the record, so trimmed, starts with `word`, or holds ": " and `word`
// right after its first colon ("x.wav: WARNING: ..."); `word` must end there,
// at a colon, a blank or the end. Returns -1 otherwise.
[[nodiscard]] int message_line(std::string_view record, std::string_view word, std::string_view* message);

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
