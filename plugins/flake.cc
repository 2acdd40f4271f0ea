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
// Each file's block starts with its input's name in quotes.
constexpr std::string_view FILE_START = "input file:";

// flake's messages, as flake 0.11 words them; none has a common prefix.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 8>{{
    {"WARNING!", RECORD_WARNING},
    {"error ", RECORD_ERROR},
    {"Error", RECORD_ERROR},
    {"ERROR", RECORD_ERROR},
    {"invalid ", RECORD_ERROR},
    {"cannot ", RECORD_ERROR},
    {"output filename cannot ", RECORD_ERROR},
    {"unsupported ", RECORD_ERROR},
}});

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

std::string_view read_file(std::string_view record)
{
    const std::string_view text = trim_blanks(record);
    if (!text.starts_with(FILE_START))
        return {};
    const std::string_view quoted = trim_blanks(text_part(text, FILE_START.size()));
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return {};
    return text_part(quoted, 1, quoted.size() - 2);
}

} // namespace flake
