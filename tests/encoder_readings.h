// SPDX-License-Identifier: MIT
// Tables of records for the lame, oggenc, opusenc, twolame and wavpack
// parsers: one row a record as the encoder printed it, and what it must read as.
#pragma once

#include "plugin_core.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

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
