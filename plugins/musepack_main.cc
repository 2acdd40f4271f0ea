// SPDX-License-Identifier: MIT
// Vantrel_plugin-musepack
//
// Reads mpcenc's console output on standard input and, at most once a second,
// reports its percentage done as a fraction. Takes no arguments.
#include "musepack.h"
#include "plugin_io.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Printed before any input arrives, so a host sees at once that the run has begun.
constexpr const char* START_REPORT = "[P 0.00]\n";

} // namespace

int main()
{
    std::fputs(START_REPORT, stdout);
    std::fflush(stdout);
    float percentage = 0.0f;
    for (;;) {
        if (read_progress(STDIN_FILENO, &percentage) == 0)
            print_progress(static_cast<double>(percentage) / PERCENT_COMPLETE);
        usleep(MUSEPACK_POLL_INTERVAL_US);
    }
}
