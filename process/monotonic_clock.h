// SPDX-License-Identifier: MIT
// The one clock that the kit's waits and grace periods are measured on: it
// never jumps with the wall clock.
#pragma once

// Milliseconds on CLOCK_MONOTONIC, from an arbitrary start.
[[nodiscard]] long long monotonic_ms();
// The same clock in microseconds: monotonic_us() / 1000 is monotonic_ms().
[[nodiscard]] long long monotonic_us();
