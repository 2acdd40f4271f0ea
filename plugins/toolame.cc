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
constexpr std::string_view CLOSING = "Hit end of audio data";
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 2>{{
    {"ERROR", RECORD_ERROR},
    {"Could not", RECORD_ERROR},
}});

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

// True when `at` holds a closing bracket right after a digit: where a counter may end.
bool counter_end_at(std::string_view record, size_t at)
{
    return record[at] == COUNTER_END && is_decimal_digit(record[at - 1]);
}

// Places looked at together, in a loop without branches that the compiler
// turns into vector instructions.
constexpr size_t STRIDE = 64;

// True when a counter may end in the STRIDE places from `start` (at least 1).
bool counter_end_in_stride(std::string_view record, size_t start)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data() + start);
    const unsigned char* before = bytes - 1;
    // Byte-wide, so that each vector instruction looks at as many as it holds.
    unsigned char found = 0;
    for (size_t i = 0; i < STRIDE; ++i) {
        const bool digit_before = static_cast<unsigned char>(before[i] - '0') < 10;
        found |= static_cast<unsigned char>((bytes[i] == COUNTER_END) & digit_before);
    }
    return found != 0;
}

// The last place from `start` to `end` where a counter ends, tried from the end.
int counter_between(std::string_view record, size_t start, size_t end, double* count)
{
    for (size_t at = end; at-- > start;) {
        if (counter_end_at(record, at) && counter_ending_at(record, at, count) == 0)
            return 0;
    }
    return -1;
}

// The last complete counter in `record`, looked for from its end: a closing
// bracket right after a digit, then the rest of the counter before it. The
// C library's vectorised search passes over a record without brackets;
// otherwise a stride of places is tried at once, so that a record made of
// brackets, or of digits, costs one quick pass.
int last_counter(std::string_view record, double* count)
{
    const void* last_end = memrchr(record.data(), COUNTER_END, record.size());
    if (last_end == nullptr)
        return -1;
    size_t end = static_cast<size_t>(static_cast<const char*>(last_end) - record.data()) + 1;
    while (end >= STRIDE + 1) {
        const size_t start = end - STRIDE;
        if (counter_end_in_stride(record, start) && counter_between(record, start, end, count) == 0)
            return 0;
        end = start;
    }
    return end > 1 ? counter_between(record, 1, end, count) : -1;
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
    RecordReading reading = message_by_word(record, MESSAGES);
    if (reading.kind != RECORD_NOTHING)
        return reading;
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
