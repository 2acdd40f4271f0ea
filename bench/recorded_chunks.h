// SPDX-License-Identifier: MIT
// The chunks a plugin reads from a recorded encoder run (tests/fixtures/
// recordings): the recording's writes at their recorded pace, taken as a
// plugin takes them. Each attempt blocks until the encoder has written, reads
// at most the plugin's chunk size, drops whatever else is waiting, and sleeps
// the plugin's interval.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

constexpr size_t RECORDED_TEXT_BYTES = 16384;
constexpr size_t RECORDED_CHUNKS = 512;

struct RecordedChunks {
    // The chunks one after another, each followed by a NUL as read_chunk
    // leaves it behind the bytes it read.
    std::array<char, RECORDED_TEXT_BYTES> text;
    std::array<std::string_view, RECORDED_CHUNKS> chunks;
    size_t count;
};

// Loads NAME.log and NAME.timing and cuts them into the chunks of a plugin
// that reads at most `chunk_bytes` once every `interval_s` seconds. Returns 0,
// or -1 when a file cannot be read or the chunks do not fit.
[[nodiscard]] int load_recorded_chunks(const char* name, size_t chunk_bytes, double interval_s,
                                       RecordedChunks* out);
