// SPDX-License-Identifier: MIT
// parse_report on any line: never a crash or a read or write out of bounds,
// a progress only from 0 to 1, -1 wherever the line gives none, a message
// never longer than its line nor than its buffer, and a file report's
// numbers read exactly where the line is one.
#include "fuzz_check.h"
#include "report_decode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The tester's own message buffer; a second, small one whose size follows
// the input's length tries the cut at the buffer's end.
constexpr size_t TESTER_MESSAGE_BYTES = 1024;
constexpr size_t SMALL_MESSAGE_SIZES = 16;

// The number the line gives, read as sscanf reads "%lf" from the text after
// the kind letter; -1 when it gives none.
double number_given(const char* after_kind)
{
    double value = -1.0;
    return std::sscanf(after_kind, "%lf", &value) == 1 ? value : -1.0;
}

void same_progress(double got, double expected)
{
    check(got == expected || (std::isnan(got) && std::isnan(expected)),
          "progress is the number sscanf(\"%lf\") reads after the P, or -1");
}

void check_line(const char* line, size_t message_bytes)
{
    // Heap buffers of the exact size, so that any byte past them is caught.
    std::vector<char> message(message_bytes, 'M');
    double progress = 0.0;
    const int result = parse_report(line, &progress, message);
    check(result >= PLUGIN_MSG_PARSE_ERR && result <= PLUGIN_MSG_FILE, "a known result code");
    if (message_bytes == 0)
        return;
    const size_t message_length = strnlen(message.data(), message_bytes);
    check(message_length < message_bytes, "message terminated inside its buffer");
    check(message_length <= std::strlen(line), "message no longer than its line");

    const char* open = std::strchr(line, '[');
    const char kind = open != nullptr ? open[1] : '\0';
    if (kind == 'P')
        same_progress(progress, number_given(open + 2));
    else
        check(progress == -1.0, "progress -1 where the line gives none");
    if (result == PLUGIN_MSG_PROGRESS)
        check(kind == 'P' && progress >= 0.0 && progress <= 1.0, "progress from 0 to 1");
    // A buffer of one byte holds no message, but the line has one.
    if (result == PLUGIN_MSG_WARNING || result == PLUGIN_MSG_ERROR)
        check(kind == (result == PLUGIN_MSG_WARNING ? 'W' : 'E') && (message_length > 0 || message_bytes == 1),
              "a message");
    long place = 0;
    long count = 0;
    const bool numbers = vantrel_read_file_report(line, std::strlen(line), &place, &count) == 0;
    check(numbers == (result == PLUGIN_MSG_FILE), "a file report's numbers read where it is one");
    if (result == PLUGIN_MSG_FILE)
        check(kind == 'F' && (message_length > 0 || message_bytes == 1) && place >= 1 && (count == 0 || count >= place),
              "a file report names its file, its place from 1 to its count");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    check_line(line.data(), TESTER_MESSAGE_BYTES);
    check_line(line.data(), size % SMALL_MESSAGE_SIZES);
    return 0;
}
