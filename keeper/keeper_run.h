// SPDX-License-Identifier: MIT
// One run as its keeper holds it: the two children, what passes between
// them (follow mode), and how far the run's end has come.
#pragma once

#include "host_link.h"
#include "plugin_backlog.h"
#include "ready_set.h"

#include <monotonic_clock.h>

#include <child_process.h>
#include <output_tail.h>

#include <signal.h>
#include <sys/types.h>

// Sent to the keeper when the thread that started it ends, or the host: a
// host whose forked copies keep its socket open cannot close it by ending.
constexpr int PARENT_DEATH_SIGNAL = SIGUSR1;

// Where the plugin is in its ending, once the encoder's output is over.
enum class PluginEnding {
    RUNNING,     // still fed with the encoder's output
    INPUT_ENDED, // its input is over; it has a grace period to end itself
    TERMINATED,  // SIGTERM sent; SIGKILL follows
    KILLED,
};

struct KeeperRun {
    bool follow = false; // the keeper carries the output; else the host gave the streams
    pid_t host = -1;
    int signal_fd = -1;
    ReadySet ready{}; // what the loop waits on
    HostLink link; // default-initialised: its buffers are not cleared
    Child encoder{};
    Child plugin{};
    // Follow mode only.
    int terminal_fd = -1;     // master of the encoder's terminal
    int plugin_input_fd = -1; // the keeper's end of the plugin's input
    int plugin_output_fd = -1;
    OutputTail tail{};
    PluginBacklog backlog; // likewise
    PluginEnding plugin_ending = PluginEnding::RUNNING;
    long long plugin_deadline_ms = -1; // the next step of the plugin's ending
    // The run's end.
    bool rest_ended = false;     // what the encoder left was ended
    bool all_ended = false;      // every process of the run was killed and reaped
    bool childless = false;      // the keeper has no child left, so the run has no process left
    bool ending = false;         // cancelled, or the host has gone
    bool cancelled = false;
    long long kill_deadline_ms = -1; // SIGKILL for all once this passes
};

// Closes `*fd` if it is open and marks it closed.
void close_fd(int* fd);
