// SPDX-License-Identifier: MIT
// Vantrel_plugin-sox: an example plugin, for `sox -S`.
//
// Reads sox's console output on standard input and, at most twice a second,
// reports the share of the input read as a fraction. Takes no arguments.
#include "plugin_io.h"
#include "sox.h"

#include <unistd.h>

namespace {

constexpr useconds_t POLL_INTERVAL_US = 500000;

} // namespace

int main()
{
    for (;;) {
        double fraction = 0.0;
        if (read_progress(STDIN_FILENO, &fraction) == 0)
            print_progress(fraction);
        usleep(POLL_INTERVAL_US);
    }
}
