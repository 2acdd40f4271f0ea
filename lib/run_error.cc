// SPDX-License-Identifier: MIT
#include "run_error.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Formats one line into the host's buffer, then restores errno, which vantrel_run_start still
// hands back after reporting a failure.
void set_call_error(char* error, size_t size, const char* name, int errnum)
{
    if (error == nullptr || size == 0)
        return;
    const int saved = errno;
    // strerror is not safe from many threads; the GNU strerror_r is.
    std::array<char, 128> system_text{};
    // The GNU call may return its own string and leave system_text untouched, so the returned
    // pointer is what gets printed.
    const char* text = strerror_r(errnum, system_text.data(), system_text.size());
    std::snprintf(error, size, "%s: %s", name, text);
    errno = saved;
}

void set_call_error_text(char* error, size_t size, const char* text, const char* name)
{
    if (error == nullptr || size == 0)
        return;
    const int saved = errno;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(error, size, text, name);
#pragma GCC diagnostic pop
    errno = saved;
}
