// SPDX-License-Identifier: MIT
#include "plugin_backlog.h"

#include "record_separators.h"

#include <algorithm>
#include <cstring>

namespace {

// Chunks go in by pieces of at most this, so that each fits once old
// records have made room.
constexpr size_t LARGEST_PIECE = PLUGIN_BACKLOG_BYTES / 2;

[[nodiscard]] size_t first_separator(const PluginBacklog& backlog, size_t from)
{
    const char* end = backlog.bytes.data() + backlog.size;
    return static_cast<size_t>(std::find_if(backlog.bytes.data() + from, end, is_record_separator) -
                               backlog.bytes.data());
}

// The first start of a record at or after `at` (above 0): past the end of
// the record that holds the byte before `at`, and the separators after it.
[[nodiscard]] size_t record_start_from(const PluginBacklog& backlog, size_t at)
{
    at = first_separator(backlog, at - 1);
    while (at < backlog.size && is_record_separator(backlog.bytes[at]))
        ++at;
    return at;
}

void erase(PluginBacklog* backlog, size_t from, size_t count)
{
    std::memmove(backlog->bytes.data() + from, backlog->bytes.data() + from + count, backlog->size - from - count);
    backlog->size -= count;
    backlog->dropped += count;
}

// Drops whole records after the one the plugin has started, the oldest
// first. Dropping the start of the newest record, not ended yet, drops the
// rest of it as it comes.
void drop_records(PluginBacklog* backlog, size_t excess)
{
    const size_t from = backlog->front_in_record ? record_start_from(*backlog, 1) : 0;
    const size_t to = from + excess >= backlog->size ? backlog->size : record_start_from(*backlog, from + excess);
    if (to == from)
        return;
    backlog->skipping = to == backlog->size && !is_record_separator(backlog->bytes[to - 1]);
    erase(backlog, from, to - from);
}

// The record the plugin has started is all that is held: bytes go from its
// middle, and from the separators after it all but one.
void drop_inside_started_record(PluginBacklog* backlog, size_t excess)
{
    const size_t text = first_separator(*backlog, 0);
    erase(backlog, 0, std::min(excess, text));
    if (excess > text)
        erase(backlog, 1, excess - text);
}

void make_room(PluginBacklog* backlog, size_t needed)
{
    const size_t room = backlog->bytes.size() - backlog->size;
    if (needed > room)
        drop_records(backlog, needed - room);
    const size_t left = backlog->bytes.size() - backlog->size;
    if (needed > left)
        drop_inside_started_record(backlog, needed - left);
}

// Drops the rest of a record whose start was dropped, up to and with its
// separator; returns what follows it.
[[nodiscard]] std::string_view skip_rest_of_record(PluginBacklog* backlog, std::string_view chunk)
{
    const size_t end = chunk.find_first_of(RECORD_SEPARATORS);
    const size_t skipped = end == std::string_view::npos ? chunk.size() : end + 1;
    backlog->dropped += skipped;
    backlog->skipping = end == std::string_view::npos;
    return chunk.substr(skipped);
}

} // namespace

void add_to_backlog(PluginBacklog* backlog, std::string_view chunk)
{
    while (!chunk.empty()) {
        if (backlog->skipping) {
            chunk = skip_rest_of_record(backlog, chunk);
            continue;
        }
        const size_t piece = std::min(chunk.size(), LARGEST_PIECE);
        make_room(backlog, piece);
        if (backlog->skipping)
            continue; // the piece goes on the record whose start went
        std::memcpy(backlog->bytes.data() + backlog->size, chunk.data(), piece);
        backlog->size += piece;
        chunk.remove_prefix(piece);
    }
}

void take_from_backlog(PluginBacklog* backlog, size_t count)
{
    if (count == 0)
        return;
    backlog->front_in_record = !is_record_separator(backlog->bytes[count - 1]);
    std::memmove(backlog->bytes.data(), backlog->bytes.data() + count, backlog->size - count);
    backlog->size -= count;
}
