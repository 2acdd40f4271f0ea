// SPDX-License-Identifier: MIT
// Pseudo-terminal pairs for children that write to a terminal: a master that
// the reader keeps and a slave that the writer gets as its output. Both ends
// are opened read-write, close-on-exec, and without becoming anyone's
// controlling terminal.
#pragma once

#include "process_error.h"

#include <string_view>

struct PtyPair {
    int master = -1;
    int slave = -1;
};

// A terminal's size; programs that lay out their progress by the width read it.
struct WindowSize {
    unsigned short rows = 0;
    unsigned short columns = 0;
};

// The directory that holds the BSD-style nodes /dev/ptyXY and /dev/ttyXY.
constexpr std::string_view BSD_PTY_DIR = "/dev";

// Opens a pair with the window size `size`: a BSD-style pair from `bsd_dir`
// where one opens, a Unix98 pair otherwise. Returns 0 with `pair` filled, or
// -1 with `error` filled and nothing left open.
[[nodiscard]] int open_pty_pair(std::string_view bsd_dir, WindowSize size, PtyPair* pair, ProcessError* error);

// The search among the nodes ptyXY/ttyXY in `bsd_dir`: banks p..z and P..T,
// units 0..9 and a..f, in that order; a bank whose unit-0 node is missing
// ends the search. A master whose slave will not open is closed again.
// Returns 0 with a pair, or -1 when none could be opened.
[[nodiscard]] int open_bsd_pty_pair(std::string_view bsd_dir, PtyPair* pair);

// Opens a Unix98 pair: posix_openpt, grantpt, unlockpt, then the slave by
// its name. Returns 0, or -1 with `error` filled and nothing left open.
[[nodiscard]] int open_unix98_pty_pair(PtyPair* pair, ProcessError* error);

// Gives the terminal of `fd` the size `size`. Returns 0, or -1 with `error` filled.
[[nodiscard]] int set_window_size(int fd, WindowSize size, ProcessError* error);

// Closes whichever ends of `pair` are open and marks them closed.
void close_pty_pair(PtyPair* pair);
