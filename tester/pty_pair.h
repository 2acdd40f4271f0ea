// SPDX-License-Identifier: MIT
// Finding a free pseudo-terminal pair: master and slave, both opened
// read-write with no other flag.
#pragma once

#include <string_view>

// Opens a free pair: among the BSD-style nodes /dev/ptyXY and /dev/ttyXY when
// the system has them, otherwise a Unix98 pair from /dev/ptmx. Returns 0 with
// both descriptors stored, or -1.
[[nodiscard]] int find_pty_pair(int* master, int* slave);

// The BSD-style search among the nodes ptyXY/ttyXY in `device_dir`: banks
// p..T, units 0..f. A bank whose unit-0 node is missing ends the search.
// Returns 0 with a pair, or -1 when none could be opened.
[[nodiscard]] int find_bsd_pty_pair(std::string_view device_dir, int* master, int* slave);

// Opens a Unix98 pair: posix_openpt, grantpt, unlockpt, then the slave by name.
[[nodiscard]] int open_unix98_pty_pair(int* master, int* slave);
