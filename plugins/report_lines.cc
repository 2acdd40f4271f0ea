// SPDX-License-Identifier: MIT
#include "report_lines.h"

#include "console_text.h"
#include "records.h"

#include <array>

namespace {

// The line the reading gives at once, written into `line`; empty when none.
std::string_view record_report(Reporter* reporter, const RecordReading& reading,
                               std::span<char, WRITTEN_LINE_BYTES> line)
{
    double fraction = 0.0;
    switch (follow_record(&reporter->follow, reading, &fraction)) {
    case FOLLOW_PROGRESS:
        return format_progress(fraction, line);
    case FOLLOW_MESSAGE:
        return format_message(reading.kind == RECORD_ERROR ? REPORT_ERROR : REPORT_WARNING, reading.message, line);
    case FOLLOW_NOTHING:
        break;
    }
    return {};
}

// The file that `text`, a record without its colour escapes, names, as far
// as it is kept; empty when it names none, or only characters a report
// leaves out.
std::string_view file_named(const Reporter& reporter, std::string_view text)
{
    if (reporter.read_file == nullptr)
        return {};
    const std::string_view kept = reporter.read_file(text).substr(0, FILE_NAME_BYTES);
    return has_word(kept) ? kept : std::string_view();
}

} // namespace

Reporter reporter_for(RecordParser parser, FileReader read_file, const PluginArguments& arguments,
                      std::string_view spinner)
{
    return {parser, read_file, spinner, arguments, follow_state_for(arguments.inputs)};
}

std::string_view report_record(Reporter* reporter, std::string_view record, std::span<char, RECORD_LINES_BYTES> lines)
{
    // Scratch written before it is read: not cleared, as this runs for
    // every record, hundreds a second.
    std::array<char, RECORD_BYTES_KEPT> plain;
    const std::string_view text = without_escapes(record, plain);
    const RecordReading reading = reporter->parse_record(text, reporter->arguments);
    reporter->figure_only = false;
    if (reading.kind == RECORD_TOTAL) {
        reporter->arguments.total = reading.total;
        return {};
    }
    const std::span<char, WRITTEN_LINE_BYTES> first = lines.first<WRITTEN_LINE_BYTES>();
    int64_t count = 0;
    std::string_view name;
    const std::string_view named = file_named(*reporter, text);
    // Most records name no file, and most encoders never name one.
    const std::string_view file = !named.empty() && follow_file(&reporter->follow, named, &count, &name) == 0
                                      ? format_file_start(reporter->follow.place, count, name, first)
                                      : std::string_view();
    const std::span<char, WRITTEN_LINE_BYTES> second = lines.subspan(file.size()).first<WRITTEN_LINE_BYTES>();
    const std::string_view report = record_report(reporter, reading, second);
    reporter->figure_only = reading.kind == RECORD_FIGURE && named.empty();
    if (file.empty())
        return report;
    return {lines.data(), file.size() + report.size()};
}

bool follow_figure_record(Reporter* reporter, std::string_view record)
{
    std::array<char, RECORD_BYTES_KEPT> plain;
    const RecordReading reading = reporter->parse_record(without_escapes(record, plain), reporter->arguments);
    follow_growing_record(&reporter->follow, reading); // a figure, as of a growing record, or nothing
    return is_progress_figure(reading);
}

void follow_growing(Reporter* reporter, std::string_view record)
{
    if (record.empty())
        return;
    std::array<char, RECORD_BYTES_KEPT> plain;
    const std::string_view text = without_escapes(record, plain);
    // The figure of a record that starts a file counts once the file has
    // started, when the record is complete.
    if (starts_file(reporter->follow, file_named(*reporter, text)))
        return;
    follow_growing_record(&reporter->follow, reporter->parse_record(text, reporter->arguments));
}

std::string_view report_input_end(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line)
{
    double fraction = 0.0;
    if (take_input_end(&reporter->follow, &fraction) != 0)
        return {};
    return format_progress(fraction, line);
}

std::string_view report_due_figure(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line)
{
    double fraction = 0.0;
    if (take_due_figure(&reporter->follow, &fraction) != 0)
        return {};
    return format_progress(fraction, line);
}
