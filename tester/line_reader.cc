// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <algorithm>

namespace {

// Hands the line put together so far to the poll, or counts it as dropped
// when the poll has its line already; then starts the next one.
void deliver(LineReader* reader, PollTake* take, bool ended_by_newline, bool cut)
{
    const size_t kept = cut ? std::min(reader->length, LINE_LIMIT) : reader->length;
    if (!take->have_line) {
        std::copy_n(reader->bytes.data(), kept, take->line.data());
        take->length = kept;
        if (ended_by_newline)
            take->line[take->length++] = '\n';
        take->line[take->length] = '\0';
        take->have_line = true;
        take->cut = cut;
        take->dropped += static_cast<long>(reader->length - kept);
    } else {
        take->dropped += static_cast<long>(reader->length + (ended_by_newline ? 1 : 0));
    }
    reader->length = 0;
    reader->waited = false;
}

void take_byte(LineReader* reader, char byte, PollTake* take)
{
    if (reader->skipping) {
        ++take->dropped;
        reader->skipping = byte != '\n';
        return;
    }
    if (byte == '\n') {
        deliver(reader, take, true, false);
        return;
    }
    // One byte past the limit is room for the CR of a CR LF ending.
    if (reader->length < LINE_LIMIT || (reader->length == LINE_LIMIT && byte == '\r')) {
        reader->bytes[reader->length++] = byte;
        return;
    }
    deliver(reader, take, false, true);
    ++take->dropped;
    reader->skipping = true;
}

} // namespace

void take_bytes(LineReader* reader, std::string_view bytes, PollTake* take)
{
    for (const char byte : bytes)
        take_byte(reader, byte, take);
}

void take_last_line(LineReader* reader, PollTake* take)
{
    if (reader->length > 0)
        deliver(reader, take, false, false);
    reader->skipping = false;
}

bool finish_poll(LineReader* reader, const PollTake& take)
{
    const bool show = !take.have_line && reader->waited && reader->length > 0;
    reader->waited = reader->length > 0;
    return show;
}

std::string_view unfinished_line(const LineReader& reader)
{
    return {reader.bytes.data(), reader.length};
}
