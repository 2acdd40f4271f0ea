// SPDX-License-Identifier: MIT
#include "monotonic_clock.h"

#include <time.h>

long long monotonic_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounds down to whole microseconds: 2 s and 5,999 ns give 2,000,005.
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

long long monotonic_ms()
{
    return monotonic_us() / 1000;
}
