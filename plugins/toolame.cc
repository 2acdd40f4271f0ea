// SPDX-License-Identifier: MIT
#include "toolame.h"

#include "decimal.h"
#include "plugin_io.h"

#include <array>
#include <cstdio>

namespace {

// A shorter read, the end of the input included, is not taken to hold a counter.
constexpr int MIN_CHUNK_BYTES = 17;

// The message of the error report before escaping, NUL included; escaping at
// most doubles it, and the report adds "[E \"", "\"]\n" and a NUL.
constexpr size_t ERROR_MESSAGE_BYTES = 240;
static_assert(TOTAL_ERROR_REPORT_BYTES >= 2 * ERROR_MESSAGE_BYTES + 8);

constexpr const char* USAGE =
    "usage: Vantrel_plugin-toolame ANY TOTAL_FRAMES, where TOTAL_FRAMES is the samples per channel "
    "divided by 1152, rounded up";

// Copies `message` into `report` as the message of an error report line,
// with a backslash before each '"', ']' and '\' so that it reads back whole,
// and control characters shown as '?' so that the report stays one line.
void write_error_report(std::string_view message, std::span<char> report)
{
    constexpr std::string_view head = "[E \"";
    constexpr std::string_view tail = "\"]\n";
    if (report.size() < head.size() + tail.size() + 1) {
        if (!report.empty())
            report[0] = '\0';
        return;
    }
    size_t at = head.copy(report.data(), head.size());
    const size_t end = report.size() - tail.size() - 1;
    for (char c : message) {
        const bool escaped = c == '"' || c == ']' || c == '\\';
        if (at + (escaped ? 2 : 1) > end)
            break;
        if (escaped)
            report[at++] = '\\';
        report[at++] = (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    at += tail.copy(report.data() + at, tail.size());
    report[at] = '\0';
}

} // namespace

int parse_toolame_total(const char* argument, int32_t* total)
{
    if (argument == nullptr)
        return TOTAL_MISSING;
    int32_t value = 0;
    if (read_decimal(argument, &value) != 0)
        return TOTAL_NOT_A_NUMBER;
    if (value <= 0)
        return TOTAL_NOT_POSITIVE;
    *total = value;
    return TOTAL_VALID;
}

void format_total_error(int problem, const char* argument, std::span<char> report)
{
    std::array<char, ERROR_MESSAGE_BYTES> message{};
    const char* shown = argument != nullptr ? argument : "";
    if (problem == TOTAL_MISSING)
        std::snprintf(message.data(), message.size(), "no total frame count given; %s", USAGE);
    else if (problem == TOTAL_NOT_A_NUMBER)
        std::snprintf(message.data(), message.size(), "total frame count \"%.48s\" is not a number; %s", shown,
                      USAGE);
    else
        std::snprintf(message.data(), message.size(), "total frame count \"%.48s\" is not above 0; %s", shown,
                      USAGE);
    write_error_report(message.data(), report);
}

int parse_toolame_chunk(std::string_view chunk, int bytes_read, int32_t* count)
{
    if (bytes_read < MIN_CHUNK_BYTES)
        return -1;
    // A full read can leave the next chunk starting inside a counter, so the
    // count is taken after the first "[" rather than after the first byte.
    const size_t bracket = chunk.find('[');
    const size_t word = bracket != std::string_view::npos ? bracket + 1 : 1;
    if (word >= chunk.size())
        return -1;
    return read_decimal(chunk.substr(word), count);
}

int toolame_fraction(int32_t count, int32_t total, double* fraction)
{
    if (total <= 0 || count < 0 || count > total)
        return -1;
    *fraction = static_cast<double>(count) / static_cast<double>(total);
    return 0;
}

int read_progress(int fd, int32_t* count)
{
    std::array<char, TOOLAME_CHUNK_BYTES + 1> buffer{};
    std::string_view chunk;
    const int bytes_read = read_chunk(fd, buffer, &chunk);
    // TooLAME writes thousands of counters a second; what piles up while the
    // plugin sleeps is stale, and left unread it would fill the terminal and
    // stall the encoder.
    discard_waiting_input(fd);
    return parse_toolame_chunk(chunk, bytes_read, count);
}
