// SPDX-License-Identifier: MIT
// Record cutting: an encoder's console output, read in chunks of any size,
// cut into records at '\r', '\n' and '\b'. A record that a read cut in two is
// kept, up to RECORD_BYTES_KEPT bytes, and completed by the next chunk.
#pragma once

#include "record_separators.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// More than any encoder's longest line (flac's usage text is under 200 bytes
// a line); a longer record keeps its first RECORD_BYTES_KEPT bytes.
constexpr size_t RECORD_BYTES_KEPT = 4096;

struct RecordCutter {
    std::array<char, RECORD_BYTES_KEPT> kept{}; // the start of a record whose end has not arrived
    size_t kept_size = 0;
    // Where each separator comes next in the chunk being cut, counted from
    // its end (0: nowhere); SIZE_MAX to look for it again.
    std::array<size_t, RECORD_SEPARATORS.size()> separator_from_end{SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

// Takes the next complete, non-empty record from the front of `input` and
// advances `input` past it and the separators after it. Returns 0 and sets `record`,
// valid until the next call, or -1 when `input` holds no further separator;
// its rest is then kept as the start of the next record and `input` emptied.
// A chunk is cut to its end, until -1, before the next one is given.
[[nodiscard]] int take_record(RecordCutter* cutter, std::string_view* input, std::string_view* record);

// The start of a record kept so far, its end not yet arrived; empty when none.
[[nodiscard]] std::string_view growing_record(const RecordCutter& cutter);

// At the end of input the kept start of a record is all of it. Returns 0 and
// sets `record` when there is one, or -1.
[[nodiscard]] int take_last_record(RecordCutter* cutter, std::string_view* record);
