// SPDX-License-Identifier: MIT
#include "process_error.h"

#include <cstdio>
#include <cstring>

void set_process_error(ProcessError* error, const char* call, int errnum)
{
    std::array<char, 128> reason{};
    // The GNU strerror_r, which may return a static text instead of filling
    // the buffer; unlike strerror it is safe on many threads.
    const char* message = strerror_r(errnum, reason.data(), reason.size());
    std::snprintf(error->text.data(), error->text.size(), "%s: %s", call, message);
}
