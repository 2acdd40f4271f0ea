// SPDX-License-Identifier: MIT
// Every parser of the registry on the records of each of its recorded runs,
// followed with the arguments the row names, and on the longest record the
// core keeps made of one byte over and over: blanks, which every message
// check trims, and digits, letters, brackets and percent signs, which make
// a parser look for a figure all along the record. And the whole core's
// path for one record as it arrives, on such a record: cut from the chunk
// that a read gives, its escapes removed, parsed, and what to report chosen.
#include "chunk_reports.h"
#include "parse_timing.h"
#include "records.h"
#include "registry.h"
#include "report_lines.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<std::pair<char, std::string_view>, 5> LONGEST_RECORD_BYTES = {{
    {' ', "blanks"}, {'4', "digits"}, {'k', "letters"}, {']', "brackets"}, {'%', "percent_signs"},
}};

// The words of `text`, parted by blanks.
std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    for (std::string_view word = take_word(&text); !word.empty(); word = take_word(&text))
        words.emplace_back(word);
    return words;
}

// The arguments the row's recordings are followed with, read as its
// program reads them.
int recorded_arguments(const RegistryRow& row, PluginArguments* arguments)
{
    if (row.plugin.read_arguments == nullptr)
        return 0;
    std::vector<std::string> words = words_of(row.recorded_arguments);
    words.insert(words.begin(), std::string(row.plugin.program));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::array<char, ARGUMENT_ERROR_BYTES> room{};
    std::string_view error;
    return row.plugin.read_arguments(row.plugin, static_cast<int>(words.size()), argv.data(), arguments, room,
                                     &error);
}

// Times one record of `byte`, as long as the core keeps, through the core:
// each iteration one chunk that holds the record and its separator.
void time_core_on_longest_record(benchmark::State& state, const RegistryRow& row, char byte,
                                 const PluginArguments& arguments)
{
    const std::string chunk = std::string(RECORD_BYTES_KEPT, byte) + "\r";
    RecordCutter cutter;
    Reporter reporter = reporter_for(row.plugin.parse_record, row.plugin.read_file, arguments, row.plugin.spinner);
    std::array<char, RECORD_LINES_BYTES> lines{};
    const long before = heap_allocations();
    for (auto _ : state) {
        std::string_view input = chunk;
        ChunkCut cut;
        std::string_view report;
        while (take_chunk_report(&reporter, &cutter, &cut, &input, lines, &report) == 0)
            benchmark::DoNotOptimize(report);
        benchmark::DoNotOptimize(reporter.follow);
    }
    report_heap_allocations(state, before);
}

void register_row(const RegistryRow& row)
{
    PluginArguments arguments;
    if (recorded_arguments(row, &arguments) != 0)
        return;
    const RecordParser parser = row.plugin.parse_record;
    for (const std::string& recording : words_of(row.recordings)) {
        benchmark::RegisterBenchmark(("parse_recorded_" + std::string(row.name) + "/" + recording).c_str(),
                                     [=](benchmark::State& state) {
                                         time_recorded_parses(state, parser, recording.c_str(), arguments);
                                     });
    }
    for (const auto& [byte, what] : LONGEST_RECORD_BYTES) {
        benchmark::RegisterBenchmark(
            ("parse_longest_" + std::string(row.name) + "_record_of_" + std::string(what)).c_str(),
            [=](benchmark::State& state) { time_parse(state, parser, std::string(RECORD_BYTES_KEPT, byte), arguments); });
        benchmark::RegisterBenchmark(
            ("core_longest_" + std::string(row.name) + "_record_of_" + std::string(what)).c_str(),
            [=, &row](benchmark::State& state) { time_core_on_longest_record(state, row, byte, arguments); });
    }
}

// Registered before main runs the benchmarks.
const bool REGISTERED = [] {
    for (const RegistryRow& row : registry_rows())
        register_row(row);
    return true;
}();

} // namespace
