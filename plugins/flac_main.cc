// SPDX-License-Identifier: MIT
// Vantrel_plugin-flac
//
// Reads flac's console output on standard input and, at most twice a second,
// reports its percentage done as a fraction. Takes no arguments.
#include "flac.h"
#include "plugin_io.h"

#include <unistd.h>

#include <cstdint>

int main()
{
    uint32_t percentage = 0;
    for (;;) {
        if (read_progress(STDIN_FILENO, &percentage) == 0)
            print_progress(percentage / static_cast<double>(PERCENT_COMPLETE));
        usleep(FLAC_POLL_INTERVAL_US);
    }
}
