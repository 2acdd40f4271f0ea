// SPDX-License-Identifier: MIT
#include "lame.h"

#include "record_fields.h"

#include <array>

namespace lame {

namespace {

// "(52%)|" closes the frame counts of a frame line, and nothing else lame prints.
constexpr std::string_view FRAME_LINE_MARK = "%)|";
constexpr std::string_view CLOSING_LINE = "Writing LAME Tag...done";
// A decoded frame: "Frame#     2/767    128 kbps"; " kbps" ends the counts,
// so that a record still growing ("Frame#     2/7") gives no figure.
constexpr std::string_view DECODED_FRAME = "Frame#";
constexpr std::string_view DECODED_FRAME_END = " kbps";
// lame's failed write ("Error writing mp3 output"), which it prints on the
// line of the panel it was drawing.
constexpr std::string_view WRITE_ERROR = "Error writing ";

// lame's messages carry no common prefix; these are the starts of those it
// prints through its frontend. "Illegal resample frequency" is followed by
// an ordinary run, so it is a warning.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 11>{{
    {"WARNING: ", RECORD_WARNING},
    {"Warning: ", RECORD_WARNING},
    {"Illegal ", RECORD_WARNING},
    {"ERROR: ", RECORD_ERROR},
    {"Error", RECORD_ERROR},
    {"Could not ", RECORD_ERROR},
    {"Can't ", RECORD_ERROR},
    {"Unsupported ", RECORD_ERROR},
    {"Internal error", RECORD_ERROR},
    {"fatal error", RECORD_ERROR},
    {"System error", RECORD_ERROR},
}});

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    if (record.starts_with(CLOSING_LINE))
        return {RECORD_CLOSING, 1.0, {}};
    const size_t write_error = find_text(record, WRITE_ERROR);
    if (write_error != std::string_view::npos)
        return {RECORD_ERROR, 0.0, trim_blanks(text_part(record, write_error))};
    if (record.starts_with(DECODED_FRAME)) {
        RecordReading reading{RECORD_FIGURE, 0.0, {}};
        if (holds_text(record, DECODED_FRAME_END) &&
            read_count_fraction(text_part(record, DECODED_FRAME.size()), &reading.fraction) == 0)
            return reading;
        return {};
    }
    if (holds_text(record, FRAME_LINE_MARK)) {
        RecordReading reading{RECORD_FIGURE, 0.0, {}};
        if (read_count_fraction(record, &reading.fraction) == 0)
            return reading;
        return {};
    }
    return message_by_prefix(record, MESSAGES);
}

} // namespace lame
