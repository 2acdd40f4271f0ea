// SPDX-License-Identifier: MIT
// What /proc tells of a running process: its children, its open
// descriptors, its memory and whether it or its group is still alive.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

// The children of every thread of `pid`, in the order /proc lists them.
std::vector<pid_t> children_of(pid_t pid);

// Every descendant of `pid` now: its children, theirs, and so on.
std::vector<pid_t> descendants_of(pid_t pid);

// True once none of `pids` is in /proc, not even a zombie. One that became
// the test's own child (the test reaps the orphans of its runs) is reaped
// first, as init reaps what is left to it.
bool all_gone(const std::vector<pid_t>& pids);

// The descriptors `pid` holds open, in ascending order.
std::vector<int> open_descriptors(pid_t pid);

// How many bytes wait unread in the pipe that `pid` holds as descriptor
// `fd`, through a descriptor of the test's own on it; -1 if none can be had.
int bytes_waiting(pid_t pid, int fd);

// True while `pid` exists and is not a zombie.
bool pid_alive(pid_t pid);

// True while some process of group `group` exists and is not a zombie.
bool group_alive(pid_t group);

// A number from /proc/PID/FILE given as "FIELD: NUMBER ...", such as VmRSS
// in status (kB) or rchar in io (bytes); -1 if absent.
long proc_number(pid_t pid, std::string_view file, std::string_view field);

// A field of /proc/PID/status in kB, such as "VmRSS" or "VmHWM"; -1 if absent.
long memory_kib(pid_t pid, std::string_view field);
