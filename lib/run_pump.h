// SPDX-License-Identifier: MIT
// The work a run does whenever its descriptor wakes the host.
#pragma once

#include "run.h"

// Passes on the encoder's output, reads the plugin's, reaps what has ended
// and moves the plugin's ending on; never blocks. Returns 0, or -1 with
// errno set when a descriptor fails.
[[nodiscard]] int pump_run(vantrel_run* run);

// True once both children are reaped and their output is all read.
[[nodiscard]] bool run_is_over(const vantrel_run& run);
