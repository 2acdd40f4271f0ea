// SPDX-License-Identifier: MIT
#include "toolame.h"

#include "decimal.h"
#include "message_line.h"
#include "text_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace toolame {
namespace {

constexpr int TOTAL_ARGUMENT = 2;
constexpr std::string_view TOTAL_RULE =
    "TOTAL_FRAMES is the samples per channel divided by 1152, rounded up";

constexpr char COUNTER_START = '[';
constexpr char COUNTER_END = ']';
constexpr std::string_view CLOSING = "Hit end of audio data";
constexpr std::string_view ERROR_WORD = "ERROR";
constexpr std::string_view FAILURE_START = "Could not";

// The counter that ends at `end`, its closing bracket: the opening bracket,
// blanks, digits. Returns 0 and sets `count`, or -1. Looks no further than
// the counter, so a record of brackets costs one pass.
int counter_ending_at(std::string_view record, size_t end, int32_t* count)
{
    size_t at = end;
    while (at > 0 && is_decimal_digit(record[at - 1]))
        --at;
    const size_t digits = at;
    while (at > 0 && record[at - 1] == ' ')
        --at;
    if (digits == end || at == 0 || record[at - 1] != COUNTER_START)
        return -1;
    return read_decimal(view_of(record, digits, end - digits), count);
}

// The last complete counter in `record`. Searched forwards, as a forward
// search for one character is the library's quick one.
int last_counter(std::string_view record, int32_t* count)
{
    int found = -1;
    for (size_t at = record.find(COUNTER_END); at != std::string_view::npos; at = record.find(COUNTER_END, at + 1)) {
        int32_t value = 0;
        if (counter_ending_at(record, at, &value) == 0) {
            *count = value;
            found = 0;
        }
    }
    return found;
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
    int32_t value = 0;
    if (read_decimal(total, &value) != 0 || value <= 0) {
        std::snprintf(room.data(), room.size(), "total frame count \"%.48s\" is not a number above 0; %.*s", total,
                      static_cast<int>(TOTAL_RULE.size()), TOTAL_RULE.data());
        *error = room.data();
        return -1;
    }
    arguments->total = value;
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
    if (record.find(CLOSING) != std::string_view::npos) {
        reading.kind = RECORD_CLOSING;
        return reading;
    }
    int32_t count = 0;
    if (arguments.total > 0 && last_counter(record, &count) == 0 && count <= arguments.total) {
        reading.kind = RECORD_FIGURE;
        reading.fraction = static_cast<double>(count) / static_cast<double>(arguments.total);
    }
    return reading;
}

} // namespace toolame
