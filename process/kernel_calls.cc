// SPDX-License-Identifier: MIT
#include "kernel_calls.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

// The number is the same on every architecture but alpha, for headers
// that are older than the call.
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

namespace {

// getrlimit is a bare system call, safe between fork and exec.
[[nodiscard]] unsigned open_files_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1U << 20; // the kernel's own ceiling, fs.nr_open's default
    return static_cast<unsigned>(limit.rlim_cur);
}

} // namespace

int close_descriptors(unsigned first, unsigned last)
{
    if (syscall(SYS_close_range, first, last, 0U) == 0)
        return 0;
    if (errno != ENOSYS)
        return -1;
    const unsigned limit = open_files_limit();
    for (unsigned fd = first; fd <= last && fd < limit; ++fd)
        close(static_cast<int>(fd)); // EBADF for the many that are not open
    return 0;
}
