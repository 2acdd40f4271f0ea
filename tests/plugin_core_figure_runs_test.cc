// SPDX-License-Identifier: MIT
// Runs of records alike but for their digits (and a spinner's characters),
// of which the core reads only the last: every recorded run gives the
// report lines that a reading of each record gives, in one read and cut
// into reads of every few bytes; and every parser reads a record that
// differs only in its digits or its spinner from one that gave only a
// figure as a figure or as nothing, naming no file, which is what makes
// that so.
#include "console_text.h"
#include "number.h"
#include "process_harness.h"
#include "record_replay.h"
#include "registry.h"
#include "toolame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Read sizes a recording is cut into, 0 for all of it in one.
constexpr size_t READ_SIZES[] = {0, 1, 2, 3, 5, 7, 13, 64, 500, 4096};

// The plugin that follows `recording` ("mpcdec-1.0.0-..."), as the
// library's table maps its encoder program to one.
const RegistryRow* row_of(std::string_view recording)
{
    const std::string_view program = recording.substr(0, recording.find('-'));
    for (const RegistryRow& row : registry_rows()) {
        std::string_view programs = row.programs;
        for (std::string_view word = take_word(&programs); !word.empty(); word = take_word(&programs)) {
            if (word == program)
                return &row;
        }
    }
    return nullptr;
}

// Every recording in tests/fixtures/recordings, by name.
std::vector<std::string> recordings()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fixture_path("recordings"))) {
        if (entry.path().extension() == ".log")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The arguments the row's recordings are followed with, read as its program reads them.
PluginArguments recorded_arguments(const RegistryRow& row)
{
    PluginArguments arguments;
    if (row.plugin.read_arguments == nullptr)
        return arguments;
    std::vector<std::string> words{std::string(row.plugin.program)};
    std::string_view text = row.recorded_arguments;
    for (std::string_view word = take_word(&text); !word.empty(); word = take_word(&text))
        words.emplace_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::array<char, ARGUMENT_ERROR_BYTES> room{};
    std::string_view error;
    EXPECT_EQ(row.plugin.read_arguments(row.plugin, static_cast<int>(words.size()), argv.data(), &arguments, room,
                                        &error),
              0)
        << error;
    return arguments;
}

// What the encoder wrote: the log without the header line script writes first.
std::string encoder_output(const std::string& recording)
{
    std::ifstream log(fixture_path("recordings/" + recording + ".log"), std::ios::binary);
    std::string header;
    std::getline(log, header);
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

// feed_chunk() with every record read in turn.
std::string feed_chunk_reading_each(RecordReplay* replay, std::string_view chunk)
{
    std::string lines;
    std::array<char, RECORD_LINES_BYTES> record_lines{};
    std::array<char, WRITTEN_LINE_BYTES> line{};
    std::string_view record;
    while (take_record(&replay->cutter, &chunk, &record) == 0)
        lines += report_record(&replay->reporter, record, record_lines);
    follow_growing(&replay->reporter, growing_record(replay->cutter));
    return lines + std::string(report_due_figure(&replay->reporter, line));
}

// All the lines of `output` read `size` bytes at a time (all at once for 0),
// a progress report due after each read, then the end of input.
std::string replayed(const RegistryRow& row, const PluginArguments& arguments, std::string_view output, size_t size,
                     bool reading_each)
{
    RecordReplay replay = replay_for(row.plugin.parse_record, arguments, row.plugin.read_file, row.plugin.spinner);
    std::string lines;
    const size_t step = size == 0 ? output.size() : size;
    for (size_t at = 0; at < output.size(); at += step) {
        const std::string_view chunk = output.substr(at, step);
        lines += reading_each ? feed_chunk_reading_each(&replay, chunk) : feed_chunk(&replay, chunk);
    }
    return lines + end_input(&replay);
}

class RecordedRun : public testing::TestWithParam<std::string> {};

TEST_P(RecordedRun, GivesTheLinesOfAReadingOfEachRecordInReadsOfAnySize)
{
    const RegistryRow* row = row_of(GetParam());
    ASSERT_NE(row, nullptr) << "no plugin follows " << GetParam();
    const PluginArguments arguments = recorded_arguments(*row);
    const std::string output = encoder_output(GetParam());
    ASSERT_FALSE(output.empty());
    for (const size_t size : READ_SIZES) {
        SCOPED_TRACE("reads of " + std::to_string(size) + " bytes");
        EXPECT_EQ(replayed(*row, arguments, output, size, false), replayed(*row, arguments, output, size, true));
    }
}

// `record` with the bytes of `alike` (the digits, or a spinner's characters)
// changed: all of them to one of `alike`, or one at a time to each.
std::vector<std::string> alike_changes(std::string_view record, std::string_view alike)
{
    const auto is_alike = [alike](char c) { return alike.find(c) != std::string_view::npos; };
    std::vector<std::string> changed;
    for (const char each : alike) {
        std::string all(record);
        std::replace_if(all.begin(), all.end(), is_alike, each);
        changed.push_back(all);
    }
    for (size_t at = 0; at < record.size(); ++at) {
        for (const char each : alike) {
            if (!is_alike(record[at]))
                break;
            std::string one(record);
            one[at] = each;
            changed.push_back(one);
        }
    }
    return changed;
}

// `record` with its digits changed, and its spinner's characters.
std::vector<std::string> digit_and_spinner_changes(std::string_view record, std::string_view spinner)
{
    std::vector<std::string> changed = alike_changes(record, "0123456789");
    for (std::string& turned : alike_changes(record, spinner))
        changed.push_back(std::move(turned));
    return changed;
}

// True when `record` names a file as the reporter takes one: a name with a word in it.
bool names_file(const RegistryRow& row, std::string_view text)
{
    return row.plugin.read_file != nullptr && has_word(row.plugin.read_file(text).substr(0, FILE_NAME_BYTES));
}

// A record that gave only a figure, and the arguments it was read with (a
// total the encoder announced included).
struct FigureRecord {
    std::string record;
    PluginArguments arguments;
};

// The records of `recording` that gave only a figure, as the core followed them.
std::vector<FigureRecord> figure_only_records(const std::string& recording)
{
    const RegistryRow* row = row_of(recording);
    if (row == nullptr)
        return {};
    RecordReplay replay =
        replay_for(row->plugin.parse_record, recorded_arguments(*row), row->plugin.read_file, row->plugin.spinner);
    const std::string output = encoder_output(recording);
    std::string_view rest = output;
    std::string_view record;
    std::array<char, RECORD_LINES_BYTES> lines{};
    std::vector<FigureRecord> records;
    while (take_record(&replay.cutter, &rest, &record) == 0) {
        (void)report_record(&replay.reporter, record, lines);
        if (replay.reporter.figure_only)
            records.push_back({std::string(record), replay.reporter.arguments});
    }
    return records;
}

// The recordings with a record that gave only a figure: a run of errors
// alone has none to change.
std::vector<std::string> recordings_with_figures()
{
    std::vector<std::string> names = recordings();
    std::erase_if(names, [](const std::string& name) { return figure_only_records(name).empty(); });
    return names;
}

class RecordedFigures : public testing::TestWithParam<std::string> {};

TEST_P(RecordedFigures, ARecordAlikeButForDigitsOrSpinnerToOneThatGaveOnlyAFigureGivesAFigureOrNothing)
{
    const RegistryRow* row = row_of(GetParam());
    ASSERT_NE(row, nullptr) << "no plugin follows " << GetParam();
    for (const auto& [record, arguments] : figure_only_records(GetParam())) {
        for (const std::string& changed : digit_and_spinner_changes(record, row->plugin.spinner)) {
            std::array<char, RECORD_BYTES_KEPT> plain;
            const std::string_view text = without_escapes(changed, plain);
            const RecordReading reading = row->plugin.parse_record(text, arguments);
            EXPECT_TRUE(reading.kind == RECORD_FIGURE || reading.kind == RECORD_NOTHING)
                << "\"" << changed << "\" after \"" << record << "\" reads as kind " << reading.kind;
            EXPECT_FALSE(names_file(*row, text)) << "\"" << changed << "\" after \"" << record << "\" names a file";
        }
    }
}

// A test's name from a recording's.
std::string test_name(const testing::TestParamInfo<std::string>& run)
{
    std::string name = run.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; },
                    '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedRun, testing::ValuesIn(recordings()), test_name);
INSTANTIATE_TEST_SUITE_P(Recordings, RecordedFigures, testing::ValuesIn(recordings_with_figures()), test_name);

TEST(FigureRun, WhoseLastRecordHoldsNoFigureGivesTheNewestFigureBeforeIt)
{
    PluginArguments arguments;
    arguments.total = 500;
    // The counter passes the total within the run: 200 is the newest figure.
    EXPECT_EQ(replay_lines(toolame::parse_record, {"[ 100]\r[ 200]\r[ 900]\r[ 990]\r"}, arguments),
              "[P 0.400000]\n");
}

TEST(FigureRun, EndsWithARecordUnlikeIt)
{
    PluginArguments arguments;
    arguments.total = 1000;
    // The closing line ends the run: the figure before it counts no more.
    EXPECT_EQ(replay_lines(toolame::parse_record,
                           {"[ 100]\r[ 200]\r[ 300]\rERROR: write failed\r[ 400]\r[ 500]\rHit end of audio data\r"},
                           arguments),
              "[E \"ERROR: write failed\"]\n[P 0.300000]\n");
}

} // namespace
