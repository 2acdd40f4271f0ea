// SPDX-License-Identifier: MIT
#include "flake.h"

#include "record_fields.h"

#include <array>

namespace flake {
namespace {

constexpr std::string_view FIGURE_START = "progress:";
// The closing line is the last progress line with the size written added;
// flake prints 100 % once before it, without the size.
constexpr std::string_view CLOSING_FIELD = "| bytes: ";

// flake's messages, as flake 0.11 words them; none has a common prefix.
constexpr std::array<MessagePrefix, 8> MESSAGES = {{
    {"WARNING!", RECORD_WARNING},
    {"error ", RECORD_ERROR},
    {"Error", RECORD_ERROR},
    {"ERROR", RECORD_ERROR},
    {"invalid ", RECORD_ERROR},
    {"cannot ", RECORD_ERROR},
    {"output filename cannot ", RECORD_ERROR},
    {"unsupported ", RECORD_ERROR},
}};

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    const std::string_view text = trim_blanks(record);
    if (!text.starts_with(FIGURE_START))
        return message_by_prefix(text, MESSAGES);
    if (holds_text(text, CLOSING_FIELD))
        return {RECORD_CLOSING, 1.0, {}};
    RecordReading reading;
    if (read_percent(text_part(text, FIGURE_START.size()), &reading.fraction) > 0)
        reading.kind = RECORD_FIGURE;
    return reading;
}

} // namespace flake
