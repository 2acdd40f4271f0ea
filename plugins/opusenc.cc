// SPDX-License-Identifier: MIT
#include "opusenc.h"

#include "record_fields.h"

#include <array>

namespace opusenc {

namespace {

constexpr std::string_view CLOSING_LINE = "Encoding complete";
constexpr std::string_view DECODER_CLOSING_LINE = "Decoding complete";
// "[|] " ahead of the percentage: a bracket, the spinner, a bracket.
constexpr size_t SPINNER_SIZE = 3;

// "Encoding aborted: write failed" on a full disk; opusdec's "Failed to
// open 'missing.opus'.".
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 7>{{
    {"Warning: ", RECORD_WARNING},
    {"WARNING: ", RECORD_WARNING},
    {"Error: ", RECORD_ERROR},
    {"ERROR: ", RECORD_ERROR},
    {"Invalid ", RECORD_ERROR},
    {"Encoding aborted", RECORD_ERROR},
    {"Failed to ", RECORD_ERROR},
}});

// opusenc reports a file it cannot open with perror(name): the name, ": "
// and the system's message. These are the messages open(2) gives for a
// path, an output in a read-only folder or on a full disk among them.
constexpr MessageEnds OPEN_FAILURES(std::array<std::string_view, 8>{
    ": No such file or directory", ": Permission denied", ": Is a directory",
    ": Not a directory", ": Too many levels of symbolic links", ": File name too long",
    ": Read-only file system", ": No space left on device",
});

// "[/] 18% ...": the percentage after the spinner as a fraction.
int read_spinner_percent(std::string_view text, double* fraction)
{
    if (text.size() <= SPINNER_SIZE || text[0] != '[' || text[SPINNER_SIZE - 1] != ']')
        return -1;
    return read_percent(text_part(text, SPINNER_SIZE), fraction) == 0 ? -1 : 0;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    const std::string_view text = trim_blanks(record);
    if (text.starts_with(CLOSING_LINE) || text.starts_with(DECODER_CLOSING_LINE))
        return {RECORD_CLOSING, 1.0, {}};
    // Before the figure, whose digits must not decide what the record is:
    // a name that starts like a status line ("[a] 18% take.wav") is still
    // a file that cannot be opened.
    if (ends_in_one(text, OPEN_FAILURES))
        return {RECORD_ERROR, 0.0, text};
    RecordReading reading{RECORD_FIGURE, 0.0, {}};
    if (read_spinner_percent(text, &reading.fraction) == 0)
        return reading;
    return message_by_prefix(text, MESSAGES);
}

} // namespace opusenc
