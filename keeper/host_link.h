// SPDX-License-Identifier: MIT
// The keeper's end of its host's socket: records queued in order and sent
// as the host takes them, so that a host slow to read never stalls the
// encoder; and the host's requests.
#pragma once

#include <keeper_protocol.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Report records wait here only up to REPORT_RECORDS; the rest of the queue
// is kept for the few records of the run's start and end.
constexpr size_t QUEUED_RECORDS = 12;
constexpr size_t REPORT_RECORDS = 4;

// Neither field is set before the record is queued: a queue cleared at
// start would cost the keeper a page fault for each of its records.
struct QueuedRecord {
    size_t size;
    std::array<char, KEEPER_RECORD_BYTES> bytes; // the first `size` written before they are sent
};

struct HostLink {
    int fd = KEEPER_HOST_FD;
    bool gone = false; // the host's end has closed: nothing more is sent
    std::array<QueuedRecord, QUEUED_RECORDS> queue; // not cleared
    size_t first = 0;
    size_t count = 0;
};

// True when a report record may be queued.
[[nodiscard]] bool room_for_report(const HostLink& link);

// Queues a record of `kind` with `size` bytes of `payload` (at most
// KEEPER_PAYLOAD_BYTES).
void queue_record(HostLink* link, KeeperRecord kind, const void* payload, size_t size);

// Sends what the socket takes now. The host's end closing makes the link gone.
void send_queued(HostLink* link);

// Sends every queued record, waiting for the host to take them.
void send_all(HostLink* link);

// Reads one request into `kind`. Returns 1 for a request, 0 when none
// waits; the host's end closing makes the link gone.
[[nodiscard]] int read_request(HostLink* link, uint8_t* kind);
