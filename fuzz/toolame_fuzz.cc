// SPDX-License-Identifier: MIT
// The TooLAME plugin on any command line total and any output. The input is
// the total as given on the command line, the NUL that ends it, then the
// output: a bad total gives one valid error report, a good one the checks
// of every plugin.
#include "plugin_fuzz.h"
#include "toolame.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* total_end = std::find(data, end, '\0');
    std::string total(data, total_end);
    std::array<char*, 4> argv{const_cast<char*>("Vantrel_plugin-toolame"), const_cast<char*>("x"), total.data(),
                              nullptr};
    PluginArguments arguments;
    std::string_view error;
    if (toolame::read_arguments(3, argv.data(), &arguments, &error) != 0) {
        std::array<char, REPORT_LINE_BYTES> line{};
        const std::string_view report = format_message(REPORT_ERROR, error, line);
        check(!report.empty(), "a bad total gives an error report");
        check_line(report);
        return 0;
    }
    check(arguments.total > 0, "a total above 0");
    const uint8_t* output = total_end == end ? end : total_end + 1;
    fuzz_plugin(toolame::parse_record, arguments, output, static_cast<size_t>(end - output));
    return 0;
}
