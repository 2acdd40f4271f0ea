// SPDX-License-Identifier: MIT
// The backlog of output a slow plugin has not taken: bounded, and what it
// drops is the oldest, in whole records, never the newest.
#include "plugin_backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

namespace {

std::string_view held(const PluginBacklog& backlog)
{
    return std::string_view(backlog.bytes.data(), backlog.size);
}

struct BacklogCase {
    const char* what;
    size_t first;        // bytes of "old\n" records already held
    std::string added;   // then appended
    std::string ends_as; // what the backlog ends with
    bool starts_at_record; // what is held starts where a record started
};

void PrintTo(const BacklogCase& c, std::ostream* out)
{
    *out << c.what;
}

// Old records of four bytes each, filling `bytes` (a multiple of four).
std::string old_records(size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += "old\n";
    return text;
}

class Backlog : public testing::TestWithParam<BacklogCase> {};

TEST_P(Backlog, KeepsTheNewestAndDropsOnlyWholeOldRecords)
{
    const BacklogCase& c = GetParam();
    PluginBacklog backlog;
    add_to_backlog(&backlog, old_records(c.first));
    add_to_backlog(&backlog, c.added);
    EXPECT_LE(backlog.size, PLUGIN_BACKLOG_BYTES);
    EXPECT_TRUE(held(backlog).ends_with(c.ends_as));
    EXPECT_EQ(backlog.dropped + backlog.size, c.first + c.added.size()) << "every byte is held or counted dropped";
    if (c.starts_at_record) {
        EXPECT_TRUE(held(backlog).starts_with("old\n")) << held(backlog).substr(0, 8);
    }
}

const BacklogCase BACKLOG_CASES[] = {
    {"fits", 16, "new\r", "old\nnew\r", true},
    {"fills it exactly", PLUGIN_BACKLOG_BYTES - 4, "new\n", "old\nnew\n", true},
    {"one byte over drops one whole record", PLUGIN_BACKLOG_BYTES, "n", "old\nn", true},
    {"a record ended by a carriage return", PLUGIN_BACKLOG_BYTES - 4, "\rprogress 5%\r", "progress 5%\r", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Backlog, testing::ValuesIn(BACKLOG_CASES));

TEST(Backlog, TakenBytesLeaveTheRestInOrder)
{
    PluginBacklog backlog;
    add_to_backlog(&backlog, "12: 5%\r13: 6%\r");
    take_from_backlog(&backlog, 7);
    EXPECT_EQ(held(backlog), "13: 6%\r");
    EXPECT_EQ(backlog.dropped, 0U);
}

// Adds `text` as the keeper reads a terminal: 4 kB at a time.
void add_in_reads(PluginBacklog* backlog, std::string_view text)
{
    constexpr size_t READ_BYTES = 4096;
    for (size_t at = 0; at < text.size(); at += READ_BYTES)
        add_to_backlog(backlog, text.substr(at, READ_BYTES));
}

// A record that lost its start goes whole, however it arrives: what is
// held is never the tail of a record, which the plugin would read as one.
TEST(Backlog, ARecordLongerThanTheBacklogGoesWhole)
{
    const std::string text = "old\n" + std::string(5 * PLUGIN_BACKLOG_BYTES, 'x') + "end\nnew\n";
    for (const bool in_reads : {true, false}) {
        PluginBacklog backlog;
        if (in_reads)
            add_in_reads(&backlog, text);
        else
            add_to_backlog(&backlog, text);
        EXPECT_EQ(held(backlog), "new\n") << (in_reads ? "in reads" : "at once");
        EXPECT_EQ(backlog.dropped + backlog.size, text.size());
    }
}

// The record the plugin has started, alone too large to hold: it loses
// bytes from its middle, and what the plugin gets next is still that record
// up to its own end, never another record joined to its start.
TEST(Backlog, TheRecordThePluginStartedLosesOnlyItsMiddle)
{
    struct Case {
        const char* what;
        std::string rest;  // of the started record, after its first 3 bytes
        std::string after; // what the encoder writes next
    };
    const Case cases[] = {
        {"an endless record", std::string(PLUGIN_BACKLOG_BYTES - 10, 'x'),
         std::string(3 * PLUGIN_BACKLOG_BYTES, 'x') + "\nnew\n"},
        {"a long record with short ones after it", std::string(PLUGIN_BACKLOG_BYTES - 2000, 'x') + "\r",
         [] {
             std::string records;
             while (records.size() < 2 * PLUGIN_BACKLOG_BYTES)
                 records += "12% complete\r";
             return records + "new\n";
         }()},
    };
    for (const Case& c : cases) {
        PluginBacklog backlog;
        add_to_backlog(&backlog, "abc" + c.rest);
        take_from_backlog(&backlog, 3); // the plugin has "abc"
        add_in_reads(&backlog, c.after);
        const std::string_view now = held(backlog);
        const size_t end = now.find_first_of("\r\n");
        ASSERT_NE(end, std::string_view::npos) << c.what;
        EXPECT_EQ(now.substr(0, end).find_first_not_of('x'), std::string_view::npos)
            << c.what << ": the started record goes on with " << now.substr(0, std::min(end, size_t{40}));
        EXPECT_TRUE(now.ends_with("new\n")) << c.what;
        EXPECT_LE(backlog.size, PLUGIN_BACKLOG_BYTES);
        EXPECT_EQ(backlog.dropped + backlog.size, c.rest.size() + c.after.size()) << c.what;
    }
}

// The plugin took the start of the first record: its rest stays, and the
// records after it go, so that the plugin never sees a record cut.
TEST(Backlog, TheRestOfARecordThePluginHasStartedIsKept)
{
    PluginBacklog backlog;
    add_to_backlog(&backlog, "first\r\n" + old_records(PLUGIN_BACKLOG_BYTES - 8)); // one byte short of full
    take_from_backlog(&backlog, 3);
    EXPECT_TRUE(backlog.front_in_record);
    add_to_backlog(&backlog, "new\nnew\n"); // four bytes too many
    EXPECT_TRUE(held(backlog).starts_with("st\r\nold\n")) << held(backlog).substr(0, 12);
    EXPECT_TRUE(held(backlog).ends_with("old\nnew\nnew\n"));
    EXPECT_EQ(backlog.dropped, 4U);
}

} // namespace
