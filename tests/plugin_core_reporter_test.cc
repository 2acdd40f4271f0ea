// SPDX-License-Identifier: MIT
// From records to report lines with a total that the encoder announces in
// its output (as ffmpeg prints its input's Duration): the reporter keeps it
// for the records that follow.
#include "record_replay.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view TOTAL_START = "total ";
constexpr std::string_view DONE_START = "done ";

int64_t number_after(std::string_view record, std::string_view start)
{
    int64_t value = 0;
    record.remove_prefix(start.size());
    std::from_chars(record.data(), record.data() + record.size(), value);
    return value;
}

// "total N" announces N; "done D" is D over the total known so far.
RecordReading parse_counted(std::string_view record, const PluginArguments& arguments)
{
    RecordReading reading;
    if (record.starts_with(TOTAL_START)) {
        reading.kind = RECORD_TOTAL;
        reading.total = number_after(record, TOTAL_START);
    } else if (record.starts_with(DONE_START) && arguments.total > 0) {
        reading.kind = RECORD_FIGURE;
        reading.fraction =
            static_cast<double>(number_after(record, DONE_START)) / static_cast<double>(arguments.total);
    }
    return reading;
}

TEST(ReporterTotal, FiguresCountToTheTotalAnnouncedBefore)
{
    EXPECT_EQ(replay_lines(parse_counted, {"total 400\rdone 100\r", "done 300\r"}), "[P 0.250000]\n[P 0.750000]\n");
}

TEST(ReporterTotal, WithoutATotalNoFigureIsReported)
{
    EXPECT_EQ(replay_lines(parse_counted, {"done 100\r", "done 300\r"}), "");
}

TEST(ReporterTotal, ALaterTotalTakesTheEarliersPlace)
{
    EXPECT_EQ(replay_lines(parse_counted, {"total 400\rdone 100\r", "total 200\rdone 100\r"}),
              "[P 0.250000]\n[P 0.500000]\n");
}

TEST(ReporterTotal, ATotalGivenOnTheCommandLineIsReplacedByOneAnnounced)
{
    PluginArguments arguments;
    arguments.total = 1000;
    EXPECT_EQ(replay_lines(parse_counted, {"done 100\r", "total 200\rdone 100\r"}, arguments),
              "[P 0.100000]\n[P 0.500000]\n");
}

} // namespace
