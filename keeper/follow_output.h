// SPDX-License-Identifier: MIT
// Follow mode: the encoder's output read from its terminal, kept for the
// host and passed on to the plugin, and the plugin's output sent to the host.
#pragma once

#include "keeper_run.h"

#include <cstddef>

// A pseudo-terminal hands out at most its line discipline's buffer, less
// one byte, a read: a read that took so much may have left more.
constexpr size_t TERMINAL_PIECE_BYTES = 4095;

// Reads what the encoder wrote; once every writer of its terminal has gone,
// the plugin's input is over and its grace begins. Returns how many bytes came.
size_t pass_on_encoder_output(KeeperRun* run);

// Passes the backlog on to the plugin as far as it takes it; closes the
// plugin's input once the encoder's output is over and all passed on.
void feed_plugin(KeeperRun* run);

// Reads the plugin's output into a report record while the host has room.
void read_plugin_output(KeeperRun* run);

// Ends a plugin that outlived its grace: its input closed, SIGTERM, then SIGKILL.
void follow_plugin_ending(KeeperRun* run);
