// SPDX-License-Identifier: MIT
// The tester's two children as their keeper tells of them: each one's end
// as it comes, and the end of both, with all that their shells started,
// whether the tester asks for it, is stopped by a signal or killed outright.
#pragma once

#include "pipeline.h"

// Takes in what the keeper has said, waiting up to `wait_ms` (-1 for as
// long as it takes) for both children's ends. Returns 0, or -1 with errno
// set when the keeper cannot be heard (EPIPE: it was killed).
[[nodiscard]] int follow_children(Pipeline* pipeline, int wait_ms);

// Passes SIGINT to both children's groups and gives them `grace_ms` to end.
[[nodiscard]] int interrupt_children(Pipeline* pipeline, int grace_ms);

// Ends both children and all they started (SIGTERM, then SIGKILL) and waits
// until the keeper has reaped them. Returns 0, or -1 with errno set.
[[nodiscard]] int end_children(Pipeline* pipeline);
