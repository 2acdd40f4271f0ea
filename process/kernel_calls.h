// SPDX-License-Identifier: MIT
// System calls that the C library wraps only from some version on, made
// directly so that the kit builds and runs with any glibc, whatever its
// headers declare and with which linkage. Each says what happens on a
// kernel that lacks the call (ENOSYS: Linux before 5.9 for close_range,
// and tools such as valgrind that do not know it).
#pragma once

#include <sys/types.h>

// Closes every descriptor from `first` to `last`, both included. Where the
// kernel has no close_range, closes them one by one up to the soft limit of
// open files. Async-signal-safe, for a child between fork and exec.
// Returns 0, or -1 with errno set.
[[nodiscard]] int close_descriptors(unsigned first, unsigned last);
