// SPDX-License-Identifier: MIT
// The TooLAME plugin's parsers on any total and any chunk. The input is the
// total as given on the command line, the NUL that ends it, then the bytes of
// one read.
// No crash or access out of bounds; a bad total gives one valid error report;
// a chunk gives a result only when it makes a valid progress report.
#include "plugin_fuzz.h"
#include "toolame.h"

#include <algorithm>

namespace {

void check_error_report(int problem, const char* argument)
{
    std::vector<char> report(TOTAL_ERROR_REPORT_BYTES, 'R');
    format_total_error(problem, argument, report);
    const std::string_view line(report.data(), strnlen(report.data(), report.size()));
    check(line.size() < report.size(), "report terminated inside its buffer");
    check(!line.empty() && line.find('\n') == line.size() - 1, "one line, ended by its newline");
    double progress = 0.0;
    std::array<char, TOTAL_ERROR_REPORT_BYTES> message{};
    check(parse_report(report.data(), &progress, message) == PLUGIN_MSG_ERROR, "a valid error report");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* end = data + size;
    const auto* argument_end = std::find(data, end, '\0');
    std::vector<char> argument(data, argument_end);
    argument.push_back('\0');
    constexpr int32_t untouched = -123456789;
    int32_t total = untouched;
    const int problem = parse_toolame_total(argument.data(), &total);
    if (problem != TOTAL_VALID) {
        check(total == untouched, "a bad total is left alone");
        check_error_report(problem, argument.data());
        return 0;
    }
    check(total > 0, "a valid total is above 0");

    const auto* read_start = argument_end == end ? end : argument_end + 1;
    const size_t bytes_read = static_cast<size_t>(end - read_start);
    const FuzzChunk chunk = chunk_of(read_start, bytes_read);
    int32_t count = untouched;
    if (parse_toolame_chunk(chunk.text, static_cast<int>(bytes_read), &count) != 0) {
        check(count == untouched, "a failed attempt leaves the count alone");
        return 0;
    }
    double fraction = -1.0;
    if (toolame_fraction(count, total, &fraction) == 0)
        check_report(fraction);
    else
        check(count < 0 || count > total, "only a count outside 0..total is refused");
    return 0;
}
