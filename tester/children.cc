// SPDX-License-Identifier: MIT
#include "children.h"

#include <monotonic_clock.h>

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace {

void note_end(Pipeline* pipeline, const ReceivedRecord& record)
{
    KeeperChildEnded ended{};
    std::memcpy(&ended, record.payload.data(), sizeof ended);
    Child* child = ended.child == KEEPER_PLUGIN ? &pipeline->plugin : &pipeline->program;
    child->reaped = true;
    child->status = ended.status;
}

// Takes one record in; the keeper's end (or its socket closing) ends the
// run. False when the socket closed without the end: the keeper was killed,
// and how the children ended cannot be known.
[[nodiscard]] bool take_record(Pipeline* pipeline, const ReceivedRecord& record)
{
    if (record.kind == RECORD_CHILD_ENDED && record.size == sizeof(KeeperChildEnded)) {
        note_end(pipeline, record);
    } else if (record.kind == RECORD_END || record.kind == 0) {
        if (record.kind == 0)
            end_lost_run(pipeline->program.pid, pipeline->plugin.pid);
        pipeline->keeper_ended = true;
        reap_keeper(&pipeline->keeper);
        close_keeper_link(&pipeline->keeper);
    }
    return record.kind != 0;
}

[[nodiscard]] bool both_ended(const Pipeline& pipeline)
{
    return pipeline.keeper_ended || (pipeline.program.reaped && pipeline.plugin.reaped);
}

} // namespace

int follow_children(Pipeline* pipeline, int wait_ms)
{
    const long long deadline = monotonic_ms() + wait_ms;
    while (!pipeline->keeper_ended) {
        ReceivedRecord record;
        const int got = receive_record(pipeline->keeper, false, &record);
        if (got < 0)
            return -1;
        if (got == 1 && !take_record(pipeline, record)) {
            errno = EPIPE;
            return -1;
        }
        if (got == 1)
            continue;
        const long long left = wait_ms < 0 ? -1 : deadline - monotonic_ms();
        if (both_ended(*pipeline) || (wait_ms >= 0 && left <= 0))
            return 0;
        pollfd ready{pipeline->keeper.fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return -1;
    }
    return 0;
}

int interrupt_children(Pipeline* pipeline, int grace_ms)
{
    if (pipeline->keeper_ended)
        return 0;
    if (send_request(pipeline->keeper, REQUEST_INTERRUPT) != 0)
        return -1;
    return follow_children(pipeline, grace_ms);
}

int end_children(Pipeline* pipeline)
{
    if (pipeline->keeper_ended)
        return 0;
    if (send_request(pipeline->keeper, REQUEST_CANCEL) != 0)
        return -1;
    // The keeper says it is done only once all of the run is gone.
    while (!pipeline->keeper_ended) {
        ReceivedRecord record;
        if (receive_record(pipeline->keeper, true, &record) != 1)
            return -1;
        static_cast<void>(take_record(pipeline, record)); // a killed keeper took its children along
    }
    return 0;
}
