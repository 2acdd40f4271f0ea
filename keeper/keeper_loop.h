// SPDX-License-Identifier: MIT
// The keeper's one loop: it waits on the host's socket, its signals and, in
// follow mode, the encoder's terminal and the plugin's streams, until every
// process of the run has ended; then it tells the host how the run ended.
#pragma once

#include "keeper_run.h"

// Follows the started run to its end, kills and reaps all that is left of
// it, and sends the host the end (in follow mode the encoder's last output
// first).
void follow_run(KeeperRun* run);

// Kills and reaps all that is left of the run, sends the end, and waits
// until the host has taken every record or has gone.
void finish_run(KeeperRun* run);
