// SPDX-License-Identifier: MIT
// How the process functions say what went wrong: one line, "call: system
// message", in a buffer that the caller owns, so that many callers on many
// threads never share one.
#pragma once

#include <array>

struct ProcessError {
    std::array<char, 192> text{};
};

// Fills `error` with "CALL: the system's message for ERRNUM".
void set_process_error(ProcessError* error, const char* call, int errnum);
