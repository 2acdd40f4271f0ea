// SPDX-License-Identifier: MIT
// Vantrel_plugin-toolame ANY TOTAL_FRAMES
//
// Reads TooLAME's console output on standard input and, at most five times a
// second, reports its frame counter divided by TOTAL_FRAMES. The first
// argument is not used. A bad total is reported once as an error; the input
// is then still read and dropped, so that the encoder never blocks.
#include "plugin_io.h"
#include "toolame.h"

#include <unistd.h>

#include <array>
#include <cstdio>

int main(int argc, char** argv)
{
    const char* argument = argc > 2 ? argv[2] : nullptr;
    int32_t total = 0;
    const int problem = parse_toolame_total(argument, &total);
    if (problem != TOTAL_VALID) {
        std::array<char, TOTAL_ERROR_REPORT_BYTES> report{};
        format_total_error(problem, argument, report);
        std::fputs(report.data(), stdout);
        std::fflush(stdout);
    }
    int32_t count = 0;
    for (;;) {
        double fraction = 0.0;
        if (read_progress(STDIN_FILENO, &count) == 0 && problem == TOTAL_VALID &&
            toolame_fraction(count, total, &fraction) == 0)
            print_progress(fraction);
        usleep(TOOLAME_POLL_INTERVAL_US);
    }
}
