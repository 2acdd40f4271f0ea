// SPDX-License-Identifier: MIT
// The keeper's children: started, reaped with every orphan of the run, and
// ended, all that is left of the run with them.
#pragma once

#include "keeper_run.h"

// The encoder's and the plugin's streams.
struct ChildStreams {
    int encoder_input = -1;
    int encoder_output = -1;
    int encoder_errors = -1;
    int plugin_input = -1;
    int plugin_output = -1;
    int plugin_errors = -1;
    char* const* encoder_envp = nullptr; // nullptr for the keeper's own
    const char* encoder_dir = nullptr;   // likewise
};

// Starts the plugin, then the encoder, and says so to the host. A child
// that never ran its program is said too; in follow mode it ends the run
// (the other child is ended). Returns 0 when both run.
[[nodiscard]] int start_children(char* const* encoder_argv, char* const* plugin_argv, const ChildStreams& streams,
                                 KeeperRun* run);

// Reaps every child that has ended, the run's orphans among them, and notes
// the encoder's and the plugin's status.
void reap_children(KeeperRun* run);

// Once the encoder has ended, so has the run: all but the plugin and what
// it started is killed, which also frees the encoder's terminal.
void end_rest_of_run(KeeperRun* run);

// Begins the end of a cancelled run, or one whose host has gone: SIGTERM to
// both children's groups, and SIGKILL to all that is left once they have
// ended or END_GRACE_MS have passed.
void begin_ending(KeeperRun* run);

// Sends `signal_number` to the groups of the children not yet reaped.
void signal_groups(KeeperRun* run, int signal_number);

// Kills every process of the run that is left and reaps them all.
void kill_whole_run(KeeperRun* run);
