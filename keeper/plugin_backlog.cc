// SPDX-License-Identifier: MIT
#include "plugin_backlog.h"

#include <cstring>

namespace {

[[nodiscard]] bool ends_record(char byte)
{
    return byte == '\n' || byte == '\r';
}

// The end of the record that the byte before `at` is in, and of the
// separators right after it, so that what follows starts a record.
[[nodiscard]] size_t record_end(const PluginBacklog& backlog, size_t at)
{
    while (at < backlog.size && !ends_record(backlog.bytes[at - 1]))
        ++at;
    while (at < backlog.size && ends_record(backlog.bytes[at]))
        ++at;
    return at;
}

void erase(PluginBacklog* backlog, size_t from, size_t count)
{
    std::memmove(backlog->bytes.data() + from, backlog->bytes.data() + from + count, backlog->size - from - count);
    backlog->size -= count;
}

// Drops at least `needed` of the oldest bytes, whole records, keeping the
// rest of a record whose start the plugin has taken.
void drop_oldest(PluginBacklog* backlog, size_t needed)
{
    size_t from = backlog->front_in_record ? record_end(*backlog, 1) : 0;
    if (from + needed > backlog->size)
        from = 0; // no room after it: that record goes too
    const size_t to = record_end(*backlog, from + needed);
    erase(backlog, from, to - from);
    backlog->dropped += to - from;
    backlog->front_in_record = backlog->front_in_record && from > 0;
}

} // namespace

void add_to_backlog(PluginBacklog* backlog, std::string_view chunk)
{
    if (chunk.size() >= backlog->bytes.size()) {
        backlog->dropped += backlog->size + chunk.size() - backlog->bytes.size();
        chunk.remove_prefix(chunk.size() - backlog->bytes.size());
        backlog->size = 0;
        backlog->front_in_record = false;
    }
    const size_t room = backlog->bytes.size() - backlog->size;
    if (chunk.size() > room)
        drop_oldest(backlog, chunk.size() - room);
    std::memcpy(backlog->bytes.data() + backlog->size, chunk.data(), chunk.size());
    backlog->size += chunk.size();
}

void take_from_backlog(PluginBacklog* backlog, size_t count)
{
    if (count == 0)
        return;
    backlog->front_in_record = !ends_record(backlog->bytes[count - 1]);
    erase(backlog, 0, count);
}
