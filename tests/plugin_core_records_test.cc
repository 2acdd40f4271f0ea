// SPDX-License-Identifier: MIT
// Record cutting: records between '\r', '\n' and '\b', whatever the reads.
#include "records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

// Every record that `chunks` give, in order, then the one the end of input completes.
std::vector<std::string> records_of(std::vector<std::string_view> chunks)
{
    RecordCutter cutter;
    std::vector<std::string> records;
    std::string_view record;
    for (std::string_view chunk : chunks) {
        while (take_record(&cutter, &chunk, &record) == 0)
            records.emplace_back(record);
        EXPECT_TRUE(chunk.empty());
    }
    if (take_last_record(&cutter, &record) == 0)
        records.push_back(std::string(record) + "<end>");
    return records;
}

TEST(RecordCutting, CutsAtEachSeparatorAndPassesOverEmptyRecords)
{
    EXPECT_EQ(records_of({"a\rb\nc\bd\r\n\b\b\be\r"}), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(records_of({"\r\n\b"}), std::vector<std::string>{});
    // Runs of separators longer than a word, passed over a word at a time,
    // of every length around one.
    for (size_t run = 1; run <= 26; ++run) {
        const std::string separators = std::string(run / 2, '\b') + std::string(run - run / 2, '\r');
        EXPECT_EQ(records_of({"a" + separators + "b" + separators + "\tc" + separators}),
                  (std::vector<std::string>{"a", "b", "\tc"}))
            << run;
    }
}

// The cutter passes over eight bytes at a time where none is a control
// byte, over a record's first 128 bytes: a separator, or a control byte
// that is none, at every place of a word, in a chunk of every length around
// it and past those 128 bytes; and a separator after a tab in the same word.
TEST(RecordCutting, FindsEachSeparatorAtEveryPlaceOfAWord)
{
    for (const char control : "\r\n\b\t\x0c\x0e\x01\x7f\x80"sv) {
        for (size_t length = 1; length <= 144; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string chunk(length, 'x');
                chunk[at] = control;
                if (at > 0 && control == '\r')
                    chunk[at - 1] = '\t';
                std::vector<std::string> expected;
                const bool separator = RECORD_SEPARATORS.find(control) != std::string_view::npos;
                if (!separator)
                    expected.push_back(chunk + "<end>");
                else if (at > 0)
                    expected.push_back(chunk.substr(0, at));
                if (separator && at + 1 < length)
                    expected.push_back(chunk.substr(at + 1) + "<end>");
                EXPECT_EQ(records_of({chunk}), expected) << "byte " << int(control) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(RecordCutting, KeepsARecordThatAReadCutInTwo)
{
    EXPECT_EQ(records_of({"x.wav: 4", "2% complete\b", "\b47"}),
              (std::vector<std::string>{"x.wav: 42% complete", "47<end>"}));
    EXPECT_EQ(records_of({"[  1", "0", "]\r[", "  20]\r"}), (std::vector<std::string>{"[  10]", "[  20]"}));
}

TEST(RecordCutting, HoldsAnyByteButTheSeparators)
{
    const std::string_view odd = "a\0b\x1b[0m\xff"sv;
    EXPECT_EQ(records_of({odd, "\r"}), std::vector<std::string>{std::string(odd)});
}

TEST(RecordCutting, KeepsTheStartOfAnOverlongRecord)
{
    const std::string longer(RECORD_BYTES_KEPT + 100, 'x');
    const std::vector<std::string> records = records_of({longer, "tail\rnext\r"});
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0], std::string(RECORD_BYTES_KEPT, 'x'));
    EXPECT_EQ(records[1], "next");
}

TEST(RecordCutting, TheEndOfInputCompletesTheLastRecordOnce)
{
    RecordCutter cutter;
    std::string_view chunk = "done";
    std::string_view record;
    EXPECT_EQ(take_record(&cutter, &chunk, &record), -1);
    ASSERT_EQ(take_last_record(&cutter, &record), 0);
    EXPECT_EQ(record, "done");
    EXPECT_EQ(take_last_record(&cutter, &record), -1);
}

} // namespace
