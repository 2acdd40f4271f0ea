// SPDX-License-Identifier: MIT
// A system call interrupted by a signal before it did anything is simply
// made again.
#pragma once

#include <cerrno>

// Calls `call` until it returns something other than -1 with errno EINTR.
template <typename Call>
[[nodiscard]] auto retry_on_eintr(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}
