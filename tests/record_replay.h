// SPDX-License-Identifier: MIT
// Encoder output played through the core's pure pieces as the read loop
// plays it: records cut from each chunk, read by a plugin's parser (of a
// run alike but for digits, the last), and the report lines they give. Each chunk stands for one wake-up after which a
// progress report is due, so the figure reported is the newest of the chunk.
#pragma once

#include "chunk_reports.h"
#include "plugin_core.h"
#include "records.h"
#include "report_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

struct RecordReplay {
    RecordCutter cutter;
    Reporter reporter;
};

inline RecordReplay replay_for(RecordParser parser, PluginArguments arguments = {}, FileReader read_file = nullptr,
                               std::string_view spinner = {})
{
    return {{}, reporter_for(parser, read_file, arguments, spinner)};
}

// The lines that one more chunk gives, the due progress report last.
inline std::string feed_chunk(RecordReplay* replay, std::string_view chunk)
{
    std::string lines;
    std::array<char, RECORD_LINES_BYTES> record_lines{};
    std::array<char, WRITTEN_LINE_BYTES> line{};
    ChunkCut cut;
    std::string_view report;
    while (take_chunk_report(&replay->reporter, &replay->cutter, &cut, &chunk, record_lines, &report) == 0)
        lines += report;
    follow_growing(&replay->reporter, growing_record(replay->cutter));
    lines += report_due_figure(&replay->reporter, line);
    return lines;
}

// The lines that the end of input gives: the kept record is complete, and
// a command whose last file has closed is done.
inline std::string end_input(RecordReplay* replay)
{
    std::string lines;
    std::array<char, RECORD_LINES_BYTES> record_lines{};
    std::array<char, WRITTEN_LINE_BYTES> line{};
    std::string_view record;
    if (take_last_record(&replay->cutter, &record) == 0)
        lines += report_record(&replay->reporter, record, record_lines);
    lines += report_due_figure(&replay->reporter, line);
    lines += report_input_end(&replay->reporter, line);
    return lines;
}

// All the lines of `chunks` played in order, then the end of input.
inline std::string replay_lines(RecordParser parser, std::initializer_list<std::string_view> chunks,
                                PluginArguments arguments = {}, FileReader read_file = nullptr)
{
    RecordReplay replay = replay_for(parser, arguments, read_file);
    std::string lines;
    for (const std::string_view chunk : chunks)
        lines += feed_chunk(&replay, chunk);
    return lines + end_input(&replay);
}

// `record`, one record and its separator, cut in two at every offset: the
// two parts together give what the whole record gives, once, and no other
// line: a figure is taken from a growing record only once it is whole.
inline testing::AssertionResult reported_once_complete(RecordParser parser, std::string_view record,
                                                       PluginArguments arguments = {})
{
    const std::string whole = replay_lines(parser, {record}, arguments);
    if (whole.empty())
        return testing::AssertionFailure() << "the whole record gives no report";
    for (size_t cut = 1; cut < record.size(); ++cut) {
        RecordReplay replay = replay_for(parser, arguments);
        const std::string early = feed_chunk(&replay, record.substr(0, cut));
        const std::string late = feed_chunk(&replay, record.substr(cut));
        if (early + late != whole)
            return testing::AssertionFailure() << "cut at " << cut << ": first part gave \"" << early
                                               << "\", second \"" << late << "\", whole \"" << whole << "\"";
    }
    return testing::AssertionSuccess();
}
