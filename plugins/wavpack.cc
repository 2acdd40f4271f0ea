// SPDX-License-Identifier: MIT
#include "wavpack.h"

#include "record_fields.h"

#include <array>

namespace wavpack {

namespace {

constexpr std::string_view FIGURE_END = "% done";
// "created OUT in 1.27 secs (...)"; "creating OUT," starts every run.
// wvunpack says "restored" and "restoring".
constexpr std::array<std::string_view, 2> CLOSING_STARTS = {"created ", "restored "};
constexpr std::string_view CLOSING_TIME = " secs";
// wavpack ends most errors with '!' ("can't open file missing.wav!"). The
// table holds its warnings, some of which end so too, and the starts of the
// errors that do not.
constexpr char ERROR_END = '!';
// With several inputs each starts with a record of its name and a colon;
// a message's colon has a blank after it.
constexpr char FILE_END = ':';
constexpr std::string_view MESSAGE_COLON = ": ";

// Its question before it overwrites an output, "overwrite a.wv
// (yes/no/all)? ", is a warning: on no answer wavpack quits without a word.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 6>{{
    {"warning: ", RECORD_WARNING},
    {"WARNING: ", RECORD_WARNING},
    {"overwrite ", RECORD_WARNING},
    {"couldn't ", RECORD_ERROR},
    {"can't ", RECORD_ERROR},
    {"not overwriting ", RECORD_ERROR},
}});

bool is_closing(std::string_view text)
{
    for (const std::string_view start : CLOSING_STARTS) {
        if (text.starts_with(start) && holds_text(text, CLOSING_TIME))
            return true;
    }
    return false;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    const std::string_view text = trim_blanks(record);
    RecordReading reading{RECORD_FIGURE, 0.0, {}};
    const int figure = read_percent_before(text, FIGURE_END, &reading.fraction);
    if (figure == 0)
        return reading;
    // A figure's digits decide its value, not what the record is: one above
    // 100 gives nothing, as any record in a figure's place would.
    if (figure > 0)
        return {};
    if (is_closing(text))
        return {RECORD_CLOSING, 1.0, {}};
    reading = message_by_prefix(text, MESSAGES);
    if (reading.kind == RECORD_NOTHING && text.ends_with(ERROR_END))
        return {RECORD_ERROR, 0.0, text};
    return reading;
}

std::string_view read_file(std::string_view record)
{
    const std::string_view text = trim_blanks(record);
    if (text.size() < 2 || !text.ends_with(FILE_END) || holds_text(text, MESSAGE_COLON))
        return {};
    return text_part(text, 0, text.size() - 1);
}

} // namespace wavpack
