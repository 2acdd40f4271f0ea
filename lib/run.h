// SPDX-License-Identifier: MIT
// One run: the encoder on a terminal, its plugin beside it, and what the
// library holds of them until the host frees the run.
#pragma once

#include "line_reader.h"
#include "output_tail.h"

#include <child_process.h>
#include <vantrel.h>

#include <array>

constexpr size_t LAST_MESSAGE_BYTES = 1024;

// Where the plugin is in its ending, once the encoder's output is over.
enum class PluginEnding {
    RUNNING,     // still fed with the encoder's output
    INPUT_ENDED, // its input closed; it has a grace period to end itself
    TERMINATED,  // SIGTERM sent; SIGKILL follows
    KILLED,
};

struct vantrel_run {
    int epoll_fd = -1;
    int terminal_fd = -1;      // master of the encoder's terminal
    int plugin_input_fd = -1;  // the library's end of the plugin's input
    int plugin_output_fd = -1; // read end of the plugin's output
    int timer_fd = -1;         // the plugin's grace periods
    int encoder_pidfd = -1;    // readable once the encoder has ended
    int plugin_pidfd = -1;
    int child_poll_fd = -1;    // where the kernel has no process descriptors: a
                               // periodic timer to look for the children's end
    Child encoder{};
    Child plugin{};
    PluginEnding plugin_ending = PluginEnding::RUNNING;
    bool cancelled = false;
    bool ended = false;
    OutputTail tail{};
    LineReader lines{};
    vantrel_report last{VANTREL_REJECTED, VANTREL_ACCEPTED, -1.0, 0};
    std::array<char, LAST_MESSAGE_BYTES> last_message{};
};

// Closes `*fd` if it is open and marks it closed.
void close_fd(int* fd);

// Closes every descriptor the run holds.
void close_run_fds(vantrel_run* run);

// Gives back the memory of a run made by vantrel_run_start.
void release_run(vantrel_run* run);
