// SPDX-License-Identifier: MIT
// Tables of records for the plugins' parsers: one row a record as the
// encoder printed it, and what it must read as; and chunks of encoder output
// played through the core's pure pieces.
#pragma once

#include "plugin_core.h"
#include "record_replay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct RecordCase {
    const char* what;
    std::string_view record;
    RecordKind kind;
    double fraction;          // for RECORD_FIGURE
    std::string_view message; // for RECORD_WARNING and RECORD_ERROR
};

inline void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.what;
}

inline void expect_reading(RecordParser parse, const RecordCase& c)
{
    const RecordReading reading = parse(c.record, PluginArguments{});
    ASSERT_EQ(reading.kind, c.kind);
    if (c.kind == RECORD_FIGURE) {
        EXPECT_DOUBLE_EQ(reading.fraction, c.fraction);
    }
    if (c.kind == RECORD_WARNING || c.kind == RECORD_ERROR) {
        EXPECT_EQ(reading.message, c.message);
    }
}

// The record with its separator, cut in two at every offset, gives its
// report once complete and never before; a record that reads as nothing
// gives no line at all.
inline void expect_reported_once_complete(RecordParser parse, const RecordCase& c)
{
    const std::string record = std::string(c.record) + "\r";
    if (c.kind == RECORD_NOTHING) {
        EXPECT_EQ(replay_lines(parse, {record}), "");
        return;
    }
    EXPECT_TRUE(reported_once_complete(parse, record));
}

// Chunks of encoder output, each one wake-up of the read loop, and every
// line they give up to the end of input.
struct ChunkCase {
    const char* what;
    std::vector<std::string> chunks;
    std::string lines;
};

inline void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.what;
}

inline void expect_lines(RecordParser parse, const ChunkCase& c)
{
    RecordReplay replay = replay_for(parse);
    std::string lines;
    for (const std::string& chunk : c.chunks)
        lines += feed_chunk(&replay, chunk);
    EXPECT_EQ(lines + end_input(&replay), c.lines);
}
