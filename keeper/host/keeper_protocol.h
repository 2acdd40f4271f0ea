// SPDX-License-Identifier: MIT
// What a run's keeper and its host say to each other over their socket.
// The socket keeps each record whole (SOCK_SEQPACKET): one send is one
// record, its first byte the kind, the rest the kind's payload. Both ends
// are built together, so payloads are plain structs.
#pragma once

#include <cstddef>
#include <cstdint>

// The descriptor the keeper finds its host's socket on.
constexpr int KEEPER_HOST_FD = 3;
// In watch mode, the plugin's input and the program's output, given by the host.
constexpr int KEEPER_PLUGIN_INPUT_FD = 4;
constexpr int KEEPER_PROGRAM_OUTPUT_FD = 5;

// The keeper's argument vector: its path, the mode, the host's process id,
// the terminal's columns and rows (follow mode), 1 when the encoder writes
// its standard output to the keeper's (follow mode) else 0, the encoder's
// folder ("" for the keeper's), the number of words of the encoder's
// command, the number of words of its environment (KEEPER_OWN_ENVIRONMENT
// for the keeper's), those words, then the plugin's words.
constexpr const char* KEEPER_FOLLOW = "follow"; // the keeper carries the output
constexpr const char* KEEPER_WATCH = "watch";   // the host gave the children their streams
constexpr const char* KEEPER_OWN_ENVIRONMENT = "-";
constexpr int KEEPER_FIXED_ARGS = 9;

enum KeeperRecord : uint8_t {
    // From the keeper.
    RECORD_STARTED = 1,  // KeeperStarted: both children run
    RECORD_START_FAILED, // KeeperStartFailed: a child never ran its program
    RECORD_REPORT,       // bytes of the plugin's output, in order
    RECORD_CHILD_ENDED,  // KeeperChildEnded (watch mode)
    RECORD_TAIL,         // one byte, 1 when older output was dropped, then the encoder's last output
    RECORD_END,          // KeeperEnd: every process of the run has ended; nothing follows
    // From the host.
    REQUEST_CANCEL,    // end the run: SIGTERM, then SIGKILL for all that is left
    REQUEST_INTERRUPT, // pass SIGINT to both children's groups
};

// Which child a record speaks of.
constexpr int32_t KEEPER_ENCODER = 0;
constexpr int32_t KEEPER_PLUGIN = 1;

struct KeeperStarted {
    int32_t encoder_pid;
    int32_t plugin_pid;
};

struct KeeperStartFailed {
    int32_t child;
    int32_t errnum;
    char call[16]; // "execvp", "dup2", ...; terminated
};

struct KeeperChildEnded {
    int32_t child;
    int32_t status; // as waitpid gave it
};

struct KeeperEnd {
    int32_t encoder_status; // as waitpid gave it; -1 when it never ran
    int32_t plugin_status;
    uint8_t plugin_stopped; // the keeper had to end the plugin
    uint8_t cancelled;      // the host asked for the end
};

// How long the children of a run that got SIGTERM (or Ctrl-C, in the
// tester) may take to end by themselves before all that is left gets SIGKILL.
constexpr int END_GRACE_MS = 500;

// The largest payload: the encoder's output tail and its flag.
constexpr size_t KEEPER_PAYLOAD_BYTES = 4096 + 1;
constexpr size_t KEEPER_RECORD_BYTES = 1 + KEEPER_PAYLOAD_BYTES;
