// SPDX-License-Identifier: MIT
#include "host_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Keeps the keeper's records for the host in a ring and sends them in order, one send a record,
// and takes the host's requests from the same socket. queue_record only stores; send_queued sends
// what the socket takes now, and send_all waits for the rest. Once `gone` is set, nothing more is
// queued, sent or read.
bool room_for_report(const HostLink& link)
{
    return link.count < REPORT_RECORDS;
}

void queue_record(HostLink* link, KeeperRecord kind, const void* payload, size_t size)
{
    if (link->gone || link->count == link->queue.size())
        return; // the start and end records are fewer than the queue holds
    // The slot wraps round: in a queue of 8 with first 6 and count 3, the record goes to slot 1.
    QueuedRecord& record = link->queue[(link->first + link->count) % link->queue.size()];
    size = std::min(size, KEEPER_PAYLOAD_BYTES);
    record.bytes[0] = static_cast<char>(kind);
    if (size > 0)
        std::memcpy(record.bytes.data() + 1, payload, size);
    record.size = 1 + size;
    ++link->count;
}

void send_queued(HostLink* link)
{
    while (link->count > 0 && !link->gone) {
        const QueuedRecord& record = link->queue[link->first];
        if (send(link->fd, record.bytes.data(), record.size, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
            // The unsent record stays at the head, so a later call retries it and the order holds.
            if (errno == EAGAIN || errno == EINTR)
                return;
            link->gone = true; // EPIPE, ECONNRESET: nobody reads any more
            return;
        }
        link->first = (link->first + 1) % link->queue.size();
        --link->count;
    }
}

void send_all(HostLink* link)
{
    send_queued(link);
    // A host that closes its end wakes poll too; the send then fails and sets `gone`, which ends
    // the loop.
    while (link->count > 0 && !link->gone) {
        pollfd ready{link->fd, POLLOUT, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR)
            return;
        send_queued(link);
    }
}

int read_request(HostLink* link, uint8_t* kind)
{
    if (link->gone)
        return 0;
    std::array<char, KEEPER_RECORD_BYTES> record; // filled by recv() before any use
    const ssize_t got = recv(link->fd, record.data(), record.size(), MSG_DONTWAIT);
    if (got > 0) {
        *kind = static_cast<uint8_t>(record[0]);
        return 1;
    }
    // 0 bytes mean the host closed its end. The caller gets 0 here as for no request; only `gone`
    // tells them apart.
    if (got == 0 || (errno != EAGAIN && errno != EINTR))
        link->gone = true;
    return 0;
}
