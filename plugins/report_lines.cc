// SPDX-License-Identifier: MIT
#include "report_lines.h"

#include "console_text.h"
#include "records.h"

#include <array>

namespace {

// The parser's reading of `record`, its colour escapes removed into `plain`.
RecordReading read_record(const Reporter& reporter, std::string_view record,
                          std::array<char, RECORD_BYTES_KEPT>* plain)
{
    return reporter.parse_record(without_escapes(record, *plain), reporter.arguments);
}

} // namespace

std::string_view report_record(Reporter* reporter, std::string_view record, std::span<char, WRITTEN_LINE_BYTES> line)
{
    // Scratch written before it is read: not cleared, as this runs for
    // every record, hundreds a second.
    std::array<char, RECORD_BYTES_KEPT> plain;
    const RecordReading reading = read_record(*reporter, record, &plain);
    if (reading.kind == RECORD_TOTAL) {
        reporter->arguments.total = reading.total;
        return {};
    }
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

void follow_growing(Reporter* reporter, std::string_view record)
{
    if (record.empty())
        return;
    std::array<char, RECORD_BYTES_KEPT> plain;
    follow_growing_record(&reporter->follow, read_record(*reporter, record, &plain));
}

std::string_view report_due_figure(Reporter* reporter, std::span<char, WRITTEN_LINE_BYTES> line)
{
    double fraction = 0.0;
    if (take_due_figure(&reporter->follow, &fraction) != 0)
        return {};
    return format_progress(fraction, line);
}
