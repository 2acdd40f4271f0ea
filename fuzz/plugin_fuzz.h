// SPDX-License-Identifier: MIT
// What every plugin fuzz target checks: any encoder output, cut into reads
// of any size, goes through the core's record cutting, the plugin's parser
// and the what-to-report state, and every line the plugin would print reads
// back as a valid report.
#pragma once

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
inline void fuzz_plugin(RecordParser parser, FileReader read_file, const PluginArguments& arguments,
                        const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t read_size = data[0] + size_t{1};
    const std::vector<char> bytes(data + 1, data + size);
    const std::string_view output(bytes.data(), bytes.size());
    RecordCutter cutter;
    Reporter reporter = reporter_for(parser, read_file, arguments);
    std::array<char, RECORD_LINES_BYTES> lines{};
    std::array<char, WRITTEN_LINE_BYTES> line{};
    std::string_view record;
    for (size_t at = 0; at < output.size(); at += read_size) {
        std::string_view chunk = output.substr(at, read_size);
        while (take_record(&cutter, &chunk, &record) == 0) {
            check_reading(parser, record, arguments);
            check_lines(report_record(&reporter, record, lines));
        }
        follow_growing(&reporter, growing_record(cutter));
        check_line(report_due_figure(&reporter, line));
    }
    if (take_last_record(&cutter, &record) == 0)
        check_lines(report_record(&reporter, record, lines));
    check_line(report_due_figure(&reporter, line));
    check_line(report_input_end(&reporter, line));
}
