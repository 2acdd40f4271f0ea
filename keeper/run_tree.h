// SPDX-License-Identifier: MIT
// The keeper's descendants, found through /proc: as a child subreaper it is
// the parent of every orphan of the run, so each process of the run has a
// chain of parents that leads to it, however it was started (setsid,
// double forks, a shell's background jobs). The kernel's lists of each
// thread's children give that tree; where it keeps none, the parents of
// every process on the machine do.
#pragma once

#include <sys/types.h>

// Sends SIGKILL to every living descendant of this process but `spared`
// and its own descendants (-1 spares none), again and again until none is
// left: a process may fork between a look and a kill. `reap` is called
// between rounds to reap what has ended. Returns 0, or -1 with errno set
// when /proc cannot be read; then only the process groups were killed.
[[nodiscard]] int kill_descendants(pid_t spared, void (*reap)(void* context), void* context);
