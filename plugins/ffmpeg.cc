// SPDX-License-Identifier: MIT
#include "ffmpeg.h"

#include "record_fields.h"

#include <array>
#include <cstdint>

namespace ffmpeg {
namespace {

constexpr std::string_view DURATION_START = "Duration: ";
constexpr std::string_view STATS_TIME = " time=";
constexpr std::string_view PROGRESS_TIME = "out_time=";
constexpr std::string_view PROGRESS_END = "progress=end";
constexpr std::string_view SUMMARY_START = "video:";
constexpr std::string_view SUMMARY_FIELD = " muxing overhead: ";
// ffmpeg's answer to its own overwrite prompt on an input with no answer,
// on the prompt's line: "File 'o.m4a' already exists. Overwrite? [y/N] Not
// overwriting - exiting".
constexpr std::string_view REFUSED_OVERWRITE = "Not overwriting - exiting";
// "Output file #0 does not contain any stream": a -map that selects nothing.
constexpr std::string_view NO_STREAM = " does not contain any stream";

// ffmpeg prints its times as HH:MM:SS and a fixed count of decimals: two in
// the banner and the stats line, six in the -progress block. A time with
// fewer is still growing.
constexpr size_t BANNER_DECIMALS = 2;
constexpr size_t PROGRESS_DECIMALS = 6;
constexpr int64_t US_PER_SECOND = 1000000;
constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t MINUTES_PER_HOUR = 60;
constexpr size_t FIELD_DIGITS = 2;
constexpr int64_t DECIMAL_BASE = 10;
// A million hours is beyond any run, and keeps the microseconds far inside 64 bits.
constexpr size_t MOST_HOUR_DIGITS = 6;

// ffmpeg's messages known by how they start; those that end in a reason
// (FAILURE_REASONS) are known by that.
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 10>{{
    {"Conversion failed!", RECORD_ERROR},
    {"Error ", RECORD_ERROR},
    {"Encoder (codec ", RECORD_ERROR},
    {"Decoder (codec ", RECORD_ERROR},
    // "Stream map '0:v' matches no streams."; the banner's "Stream mapping:" has no quote.
    {"Stream map '", RECORD_ERROR},
    {"Unrecognized option ", RECORD_ERROR},
    {"Unknown encoder ", RECORD_ERROR},
    {"At least one output file must be specified", RECORD_ERROR},
    {"Unable to find a suitable output format", RECORD_ERROR},
    // After a signal ffmpeg ends the file where it was and prints the
    // summary as after a whole run: this line, last, tells them apart.
    {"Exiting normally, received signal", RECORD_ERROR},
}});

// ffmpeg reports a failed file or write as "WHAT: " and the reason, a
// system error or one of its own.
constexpr MessageEnds FAILURE_REASONS(std::array<std::string_view, 12>{
    ": No such file or directory", ": Invalid data found when processing input", ": Read-only file system",
    ": No space left on device", ": Permission denied", ": Is a directory", ": Not a directory",
    ": Input/output error", ": Invalid argument", ": Protocol not found", ": Operation not permitted",
    ": Disk quota exceeded",
});

// Reads `count` digits at `*at` and moves past them, or, with `count` 0,
// one to MOST_HOUR_DIGITS digits; -1 when they are not all there.
int read_digits(std::string_view text, size_t* at, size_t count, int64_t* value)
{
    const size_t most = count == 0 ? MOST_HOUR_DIGITS : count;
    *value = 0;
    size_t read = 0;
    for (; *at < text.size() && is_decimal_digit(text[*at]) && read < most; ++*at, ++read)
        *value = *value * DECIMAL_BASE + (text[*at] - '0');
    const bool more = *at < text.size() && is_decimal_digit(text[*at]);
    return read > 0 && (count == 0 || read == count) && !more ? 0 : -1;
}

// Reads "H:MM:SS.d" with exactly `decimals` decimals at the start of `text`,
// followed by no further digit, in microseconds. Returns the bytes it took,
// or 0 when the time is not all there (or is "N/A", or negative).
size_t read_clock(std::string_view text, size_t decimals, int64_t* us)
{
    size_t at = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t fraction = 0;
    if (read_digits(text, &at, 0, &hours) != 0 || at >= text.size() || text[at++] != ':' ||
        read_digits(text, &at, FIELD_DIGITS, &minutes) != 0 || at >= text.size() || text[at++] != ':' ||
        read_digits(text, &at, FIELD_DIGITS, &seconds) != 0 || at >= text.size() || text[at++] != '.' ||
        read_digits(text, &at, decimals, &fraction) != 0)
        return 0;
    int64_t scale = US_PER_SECOND;
    for (size_t i = 0; i < decimals; ++i)
        scale /= DECIMAL_BASE;
    *us = ((hours * MINUTES_PER_HOUR + minutes) * SECONDS_PER_MINUTE + seconds) * US_PER_SECOND + fraction * scale;
    return at;
}

// The time at `text` over the total, as a figure; nothing without a total.
RecordReading time_figure(std::string_view text, size_t decimals, const PluginArguments& arguments)
{
    int64_t us = 0;
    if (arguments.total <= 0 || read_clock(text, decimals, &us) == 0)
        return {};
    return {RECORD_FIGURE, static_cast<double>(us) / static_cast<double>(arguments.total), {}};
}

// "Duration: 00:05:00.00, start: ..." of one input: the longest input is
// the total, since ffmpeg writes until its last stream ends.
RecordReading read_duration(std::string_view text, const PluginArguments& arguments)
{
    int64_t us = 0;
    const std::string_view time = text_part(text, DURATION_START.size());
    const size_t used = read_clock(time, BANNER_DECIMALS, &us);
    if (used == 0 || used == time.size() || time[used] != ',' || us <= arguments.total)
        return {};
    RecordReading reading{RECORD_TOTAL, 0.0, {}};
    reading.total = us;
    return reading;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& arguments)
{
    const std::string_view text = trim_blanks(record);
    if (text.starts_with(PROGRESS_TIME))
        return time_figure(text_part(text, PROGRESS_TIME.size()), PROGRESS_DECIMALS, arguments);
    const size_t stats_time = find_text(text, STATS_TIME);
    if (stats_time != std::string_view::npos)
        return time_figure(text_part(text, stats_time + STATS_TIME.size()), BANNER_DECIMALS, arguments);
    if (text.starts_with(DURATION_START))
        return read_duration(text, arguments);
    if (text == PROGRESS_END || (text.starts_with(SUMMARY_START) && holds_text(text, SUMMARY_FIELD)))
        return {RECORD_CLOSING, 1.0, {}};
    if (ends_in_one(text, FAILURE_REASONS) || text.ends_with(NO_STREAM) || holds_text(text, REFUSED_OVERWRITE))
        return {RECORD_ERROR, 0.0, text};
    return message_by_prefix(text, MESSAGES);
}

} // namespace ffmpeg
