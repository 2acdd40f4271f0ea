// SPDX-License-Identifier: MIT
#include "twolame.h"

#include "record_fields.h"

#include <array>

namespace twolame {

namespace {

constexpr std::string_view FRAME_LINE = "Encoding frame: ";
// "(8%)" closes a frame line: a line still growing ("3/11" of "3/1149")
// holds no figure before it.
constexpr std::string_view FRAME_LINE_END = "%)";
constexpr std::string_view CLOSING_LINE = "Encoding Finished.";
// twolame prints libsndfile's reason for a failed open on the next line,
// indented by two blanks; nothing else it prints starts so.
constexpr std::string_view REASON_INDENT = "  ";

// The frontend's messages and libtwolame's ("twolame_init_params(): invalid
// samplerate: 8000"), which name the library's function first.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 10>{{
    {"Warning: ", RECORD_WARNING},
    {"Error", RECORD_ERROR},
    {"error ", RECORD_ERROR},
    {"Failed ", RECORD_ERROR},
    {"Unsupported ", RECORD_ERROR},
    {"Not a valid ", RECORD_ERROR},
    {"Invalid ", RECORD_ERROR},
    {"invalid ", RECORD_ERROR},
    {"Internal error", RECORD_ERROR},
    {"twolame_", RECORD_ERROR},
}});

// A frame line: its figure once "%)" has come, or the error printed after it.
RecordReading read_frame_line(std::string_view record)
{
    const size_t end = find_text(record, FRAME_LINE_END);
    if (end == std::string_view::npos)
        return {};
    const RecordReading after = message_by_prefix(text_part(record, end + FRAME_LINE_END.size()), MESSAGES);
    if (after.kind == RECORD_ERROR)
        return after;
    RecordReading reading{RECORD_FIGURE, 0.0, {}};
    if (read_count_fraction(text_part(record, FRAME_LINE.size()), &reading.fraction) == 0)
        return reading;
    return {};
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    if (record.starts_with(FRAME_LINE))
        return read_frame_line(record);
    if (record.starts_with(CLOSING_LINE))
        return {RECORD_CLOSING, 1.0, {}};
    const std::string_view reason = trim_blanks(record);
    if (record.starts_with(REASON_INDENT) && !reason.empty())
        return {RECORD_ERROR, 0.0, reason};
    return message_by_prefix(reason, MESSAGES);
}

} // namespace twolame
