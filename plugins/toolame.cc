// SPDX-License-Identifier: MIT
#include "toolame.h"

#include "record_fields.h"

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace toolame {
namespace {

constexpr int TOTAL_ARGUMENT = 2;
constexpr double MOST_FRAMES = 2147483647.0;
constexpr std::string_view TOTAL_RULE =
    "TOTAL_FRAMES is the samples per channel divided by 1152, rounded up";

constexpr char COUNTER_START = '[';
constexpr char COUNTER_END = ']';
// Brackets looked for one by one before the rest of the record is read byte by byte.
constexpr int BRACKET_SEARCHES = 16;
constexpr std::string_view CLOSING = "Hit end of audio data";
constexpr std::string_view ERROR_WORD = "ERROR";
constexpr std::string_view FAILURE_START = "Could not";

// The counter that ends at `end`, its closing bracket: the opening bracket,
// blanks, digits. Returns 0 and sets `count`, or -1. Looks no further than
// the counter, so a record of brackets costs one pass.
int counter_ending_at(std::string_view record, size_t end, double* count)
{
    size_t at = end;
    while (at > 0 && is_decimal_digit(record[at - 1]))
        --at;
    const size_t digits = at;
    while (at > 0 && record[at - 1] == ' ')
        --at;
    if (digits == end || at == 0 || record[at - 1] != COUNTER_START)
        return -1;
    return read_number(text_part(record, digits, end - digits), ENCODER_COUNT, count) > 0 ? 0 : -1;
}

// The last complete counter in `record`, looked for from its end: a closing
// bracket right after a digit, then the rest of the counter before it. The
// C library's vectorised search finds the brackets while they are few; in a
// record of many, one look at each byte finds the counter.
int last_counter(std::string_view record, double* count)
{
    size_t end = record.size();
    for (int tries = 0; tries < BRACKET_SEARCHES && end > 0; ++tries) {
        const void* found = memrchr(record.data(), COUNTER_END, end);
        if (found == nullptr)
            return -1;
        end = static_cast<size_t>(static_cast<const char*>(found) - record.data());
        if (counter_ending_at(record, end, count) == 0)
            return 0;
    }
    for (; end > 1; --end) {
        if (record[end - 1] == COUNTER_END && is_decimal_digit(record[end - 2]) &&
            counter_ending_at(record, end - 1, count) == 0)
            return 0;
    }
    return -1;
}

} // namespace

int read_arguments(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                   std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error)
{
    if (argc <= TOTAL_ARGUMENT) {
        std::snprintf(room.data(), room.size(), "no total frame count given; usage: %.*s %.*s; %.*s",
                      static_cast<int>(plugin.program.size()), plugin.program.data(),
                      static_cast<int>(plugin.usage.size()), plugin.usage.data(),
                      static_cast<int>(TOTAL_RULE.size()), TOTAL_RULE.data());
        *error = room.data();
        return -1;
    }
    const char* total = argv[TOTAL_ARGUMENT];
    double value = 0.0;
    if (read_number(total, WHOLE_ARGUMENT, &value) == 0 || !(value >= 1.0)) {
        std::snprintf(room.data(), room.size(), "total frame count \"%.48s\" is not a number above 0; %.*s", total,
                      static_cast<int>(TOTAL_RULE.size()), TOTAL_RULE.data());
        *error = room.data();
        return -1;
    }
    // As "%d" reads it: a total beyond the range of an int is its limit.
    arguments->total = value < MOST_FRAMES ? static_cast<int64_t>(value) : static_cast<int64_t>(MOST_FRAMES);
    return 0;
}

RecordReading parse_record(std::string_view record, const PluginArguments& arguments)
{
    RecordReading reading;
    if (message_line(record, ERROR_WORD, &reading.message) == 0 ||
        message_line(record, FAILURE_START, &reading.message) == 0) {
        reading.kind = RECORD_ERROR;
        return reading;
    }
    if (holds_text(record, CLOSING)) {
        reading.kind = RECORD_CLOSING;
        return reading;
    }
    double count = 0.0;
    if (arguments.total > 0 && last_counter(record, &count) == 0 && count <= static_cast<double>(arguments.total)) {
        reading.kind = RECORD_FIGURE;
        reading.fraction = static_cast<double>(count) / static_cast<double>(arguments.total);
    }
    return reading;
}

} // namespace toolame
