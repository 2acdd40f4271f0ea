// SPDX-License-Identifier: MIT
// What the keeper makes of itself before it starts a run: the reaper of all
// the run's orphans, with its signals on a descriptor, holding no
// descriptor of its host's but the ones it was given.
#pragma once

#include "keeper_children.h"

// Becomes a child subreaper, takes SIGCHLD, the ending signals and the
// parent's death through run->signal_fd, and closes every descriptor from
// `first_unused` up. Returns 0, or -1 naming the failing call in `*call`.
[[nodiscard]] int set_up_keeper(int first_unused, KeeperRun* run, const char** call);

// Follow mode: opens the encoder's terminal of `columns` x `rows`, the
// plugin's input and output, and fills `streams` with the children's ends
// of them. With `given_stdout` the encoder's standard output is the
// keeper's own, which the host gave; else the terminal. Returns 0, or -1
// naming the failing call.
[[nodiscard]] int open_follow_channels(unsigned short columns, unsigned short rows, bool given_stdout,
                                       KeeperRun* run, ChildStreams* streams, const char** call);

// Closes the children's ends and puts /dev/null on the keeper's own
// standard streams, so that the keeper holds nothing a child reads or
// writes to the end: the plugin's report channel of a host that watches
// ends when the plugin ends.
void drop_child_ends(ChildStreams* streams);
