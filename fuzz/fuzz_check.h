// SPDX-License-Identifier: MIT
// The one way a fuzz target reports a broken invariant: a message, then an
// abort, which libFuzzer records as a finding with the input that caused it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>

// The standard error the target started with, kept before libFuzzer's
// -close_fd_mask closes it to silence the parsers' own diagnostics.
inline const int FINDING_FD = dup(STDERR_FILENO);

inline void check(bool holds, const char* what)
{
    if (holds)
        return;
    constexpr const char prefix[] = "invariant broken: ";
    [[maybe_unused]] ssize_t written = write(FINDING_FD, prefix, sizeof prefix - 1);
    written = write(FINDING_FD, what, std::strlen(what));
    written = write(FINDING_FD, "\n", 1);
    std::abort();
}
