// SPDX-License-Identifier: MIT
// What every plugin fuzz target checks: any encoder output, cut into reads
// of any size, goes through the core's record cutting, the plugin's parser
// and the what-to-report state, and every line the plugin would print reads
// back as a valid report; and the core, which reads only the last of a run
// of records alike but for their digits, prints the lines that a reading
// of every record gives.
#pragma once

#include "chunk_reports.h"
#include "fuzz_check.h"
#include "plugin_core.h"
#include "records.h"
#include "report_decode.h"
#include "report_lines.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line the plugin prints: one line, under the reader's limit, a valid
// report of the kind its letter says.
inline void check_line(std::string_view line)
{
    if (line.empty())
        return;
    check(line.size() < WRITTEN_LINE_BYTES, "a line the reader takes whole");
    check(line.find('\n') == line.size() - 1, "one line, ended by its newline");
    const std::string terminated(line);
    double progress = -1.0;
    std::array<char, WRITTEN_LINE_BYTES> message{};
    const int kind = parse_report(terminated.c_str(), &progress, message);
    const int expected = line[1] == 'P'   ? PLUGIN_MSG_PROGRESS
                         : line[1] == 'W' ? PLUGIN_MSG_WARNING
                         : line[1] == 'F' ? PLUGIN_MSG_FILE
                                          : PLUGIN_MSG_ERROR;
    check(kind == expected, "a valid report of its kind");
}

// The lines that one record gives at once: each a line as above.
inline void check_lines(std::string_view lines)
{
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        const size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        check_line(lines.substr(0, length));
        lines.remove_prefix(length);
    }
}

// The parser alone on one record: a message is a view into the record.
inline void check_reading(RecordParser parser, std::string_view record, const PluginArguments& arguments)
{
    const RecordReading reading = parser(record, arguments);
    if (reading.kind == RECORD_WARNING || reading.kind == RECORD_ERROR) {
        const bool inside = reading.message.empty() ||
                            (reading.message.data() >= record.data() &&
                             reading.message.data() + reading.message.size() <= record.data() + record.size());
        check(inside, "a message that views its record");
    }
}

// The first byte sets the size of the reads the rest is cut into.
inline void fuzz_plugin(const Plugin& plugin, const PluginArguments& arguments, const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t read_size = data[0] + size_t{1};
    const std::vector<char> bytes(data + 1, data + size);
    const std::string_view output(bytes.data(), bytes.size());
    RecordCutter cutter;
    Reporter reporter = reporter_for(plugin.parse_record, plugin.read_file, arguments, plugin.spinner);
    // The core's way, beside the reading of every record.
    RecordCutter core_cutter;
    Reporter core_reporter = reporter_for(plugin.parse_record, plugin.read_file, arguments, plugin.spinner);
    std::string every_record_lines;
    std::string core_lines;
    std::array<char, RECORD_LINES_BYTES> lines{};
    std::array<char, WRITTEN_LINE_BYTES> line{};
    std::string_view record;
    for (size_t at = 0; at < output.size(); at += read_size) {
        std::string_view chunk = output.substr(at, read_size);
        std::string_view core_chunk = chunk;
        while (take_record(&cutter, &chunk, &record) == 0) {
            check_reading(plugin.parse_record, record, arguments);
            const std::string_view given = report_record(&reporter, record, lines);
            check_lines(given);
            every_record_lines += given;
        }
        follow_growing(&reporter, growing_record(cutter));
        const std::string_view due = report_due_figure(&reporter, line);
        check_line(due);
        every_record_lines += due;
        ChunkCut cut;
        std::string_view given;
        while (take_chunk_report(&core_reporter, &core_cutter, &cut, &core_chunk, lines, &given) == 0)
            core_lines += given;
        follow_growing(&core_reporter, growing_record(core_cutter));
        core_lines += report_due_figure(&core_reporter, line);
    }
    if (take_last_record(&cutter, &record) == 0)
        check_lines(report_record(&reporter, record, lines));
    check_line(report_due_figure(&reporter, line));
    check_line(report_input_end(&reporter, line));
    check(core_lines == every_record_lines, "the core gives the lines of a reading of every record");
}
