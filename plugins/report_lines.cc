// SPDX-License-Identifier: MIT
#include "report_lines.h"

#include "console_text.h"
#include "records.h"

#include <array>

std::string_view report_record(Reporter* reporter, std::string_view record, std::span<char, REPORT_LINE_BYTES> line)
{
    std::array<char, RECORD_BYTES_KEPT> plain{};
    const RecordReading reading = reporter->parse_record(without_escapes(record, plain), reporter->arguments);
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

std::string_view report_due_figure(Reporter* reporter, std::span<char, REPORT_LINE_BYTES> line)
{
    double fraction = 0.0;
    if (take_due_figure(&reporter->follow, &fraction) != 0)
        return {};
    return format_progress(fraction, line);
}
