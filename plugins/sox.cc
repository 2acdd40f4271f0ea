// SPDX-License-Identifier: MIT
#include "sox.h"

#include "record_fields.h"

namespace sox {
namespace {

constexpr std::string_view FIGURE_START = "In:";
constexpr std::string_view CLOSING_LINE = "Done.";
// After Ctrl-C sox ends the file where it was and says this alone, with
// status 0: the one sign that the output is short.
constexpr std::string_view ABORTED_LINE = "Aborted.";

constexpr std::string_view ERROR_START = "sox FAIL";
constexpr std::string_view WARNING_START = "sox WARN";
constexpr std::string_view MESSAGE_START = "sox ";
static_assert(ERROR_START.starts_with(MESSAGE_START) && WARNING_START.starts_with(MESSAGE_START));

// sox writes a message that comes in mid-run right after the status line,
// with no line break between them: the message runs from its start to the
// end of the record.
RecordReading read_message(std::string_view text)
{
    // Both start "sox ": one search for that finds either, the first
    // failure counting before any warning.
    size_t warning = std::string_view::npos;
    for (size_t at = find_text(text, MESSAGE_START); at != std::string_view::npos;
         at = find_text(text, MESSAGE_START, at + 1)) {
        const std::string_view message = text_part(text, at);
        if (message.starts_with(ERROR_START))
            return {RECORD_ERROR, 0.0, trim_blanks(message)};
        if (warning == std::string_view::npos && message.starts_with(WARNING_START))
            warning = at;
    }
    if (warning != std::string_view::npos)
        return {RECORD_WARNING, 0.0, trim_blanks(text_part(text, warning))};
    return {};
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    const std::string_view text = trim_blanks(record);
    RecordReading reading = read_message(text);
    if (reading.kind != RECORD_NOTHING)
        return reading;
    if (text == CLOSING_LINE)
        return {RECORD_CLOSING, 1.0, {}};
    if (text == ABORTED_LINE)
        return {RECORD_ERROR, 0.0, text};
    // read_percent passes over a figure above 100, so 140 % gives no report.
    if (text.starts_with(FIGURE_START) && read_percent(text_part(text, FIGURE_START.size()), &reading.fraction) > 0)
        reading.kind = RECORD_FIGURE;
    return reading;
}

} // namespace sox
