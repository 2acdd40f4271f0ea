// SPDX-License-Identifier: MIT
#include "toolame.h"

#include "decimal.h"
#include "message_line.h"
#include "text_view.h"

#include <array>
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

int read_arguments(int argc, char** argv, PluginArguments* arguments, std::string_view* error)
{
    // The message names what it found, so it lives on after the call.
    static std::array<char, 256> message{};
    if (argc <= TOTAL_ARGUMENT) {
        std::snprintf(message.data(), message.size(), "no total frame count given; usage: %s %s; %s",
                      PROGRAM.data(), USAGE.data(), TOTAL_RULE.data());
        *error = message.data();
        return -1;
    }
    const char* total = argv[TOTAL_ARGUMENT];
    int32_t value = 0;
    if (read_decimal(total, &value) != 0 || value <= 0) {
        std::snprintf(message.data(), message.size(), "total frame count \"%.48s\" is not a number above 0; %s",
                      total, TOTAL_RULE.data());
        *error = message.data();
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
