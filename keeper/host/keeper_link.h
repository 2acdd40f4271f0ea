// SPDX-License-Identifier: MIT
// A host's side of a run's keeper: the keeper started, as posix_spawn
// starts a program (safe from any thread of a threaded host), with its
// socket; the records read from it; the keeper reaped at the end.
// The library holds the code, which finds the keeper beside its own, so
// that a program that uses it links the library as hosts do.
#pragma once

#include <keeper_protocol.h>

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <span>

// The keeper's descriptors 0 to 5 as the host gives them: -1 puts /dev/null
// on a standard stream and leaves the others closed; 3 is always the socket.
constexpr size_t KEEPER_GIVEN_FDS = 6;

// What to start the keeper with.
struct KeeperStart {
    const char* mode = KEEPER_FOLLOW;
    unsigned short columns = 0;
    unsigned short rows = 0;
    const char* const* encoder_argv = nullptr;
    const char* const* plugin_argv = nullptr;
    const char* const* encoder_envp = nullptr; // nullptr for the host's
    const char* encoder_dir = nullptr;         // likewise
    bool given_stdout = false;                 // the encoder writes to fds[1] (follow mode)
    std::array<int, KEEPER_GIVEN_FDS> fds{-1, -1, -1, -1, -1, -1};
};

struct KeeperLink {
    int fd = -1; // the host's end of the socket, close-on-exec
    pid_t pid = -1;
    bool reaped = false;
};

// One record as it came: its kind, and its payload in `bytes`.
struct ReceivedRecord {
    uint8_t kind = 0; // 0 when the keeper's end has closed
    size_t size = 0;
    std::array<char, KEEPER_PAYLOAD_BYTES> payload{};
};

// Starts a keeper. Returns 0, or -1 with errno set, nothing left, and a
// line naming what failed (the keeper's path, say) in `error`: ELIBACC when
// the keeper's program is missing or cannot be run.
[[nodiscard]] int start_keeper(const KeeperStart& start, KeeperLink* link, std::span<char> error = {});

// Reads the next record into `record`, waiting for it when `wait` says so.
// Returns 1 for a record (kind 0 once the keeper's end has closed), 0 when
// none waits, or -1 with errno set.
[[nodiscard]] int receive_record(const KeeperLink& link, bool wait, ReceivedRecord* record);

// Sends one request. A keeper that has ended already (its end waits to be
// read) has done what any request asks: that is no failure. Returns 0, or
// -1 with errno set.
[[nodiscard]] int send_request(const KeeperLink& link, KeeperRecord kind);

// Ends what is left of the two children's process groups, once the keeper's
// socket closed without the end: a keeper killed outright takes its two
// children along (their death signal) but not what they started. A process
// in a session of its own is out of the host's reach.
void end_lost_run(pid_t encoder_group, pid_t plugin_group);

// Reaps the keeper, which exits once it has sent the end. A host that reaps
// its own children may have reaped it already; that is no failure.
void reap_keeper(KeeperLink* link);

// Closes the socket, once the keeper is reaped or the run given up.
void close_keeper_link(KeeperLink* link);
