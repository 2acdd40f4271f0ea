// SPDX-License-Identifier: MIT
// The records of a recorded encoder run (tests/fixtures/recordings), cut as
// the plugin core cuts them, for the parsers' benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// flake-0.11-standard, 300 progress lines in one, is the longest recording named.
constexpr size_t RECORDED_TEXT_BYTES = 32768;
constexpr size_t RECORDED_RECORDS = 2048;

struct RecordedRecords {
    std::array<char, RECORDED_TEXT_BYTES> text; // the run's output, without script's header line
    size_t size;
    std::array<std::string_view, RECORDED_RECORDS> records; // views into `text`
    size_t count;
};

// Loads NAME.log and cuts it into records. Returns 0, or -1 when the file
// cannot be read whole or holds more records than fit.
[[nodiscard]] int load_recorded_records(const char* name, RecordedRecords* out);
