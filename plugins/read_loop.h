// SPDX-License-Identifier: MIT
// The core's read loop: it reads the encoder's output as it arrives, cuts it
// into records, has the plugin's parser read each, and prints what is due.
#pragma once

#include "plugin_core.h"

// Follows `fd` until its end: end of file on a pipe, or EIO on a terminal
// whose other side has closed. With `reporting` false the input is only
// drained, so that the encoder never blocks on it. Returns the exit status:
// 0 at the end of input, 1 when a read or a report failed.
[[nodiscard]] int follow_input(int fd, const Plugin& plugin, const PluginArguments& arguments, bool reporting);
