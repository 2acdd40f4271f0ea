// SPDX-License-Identifier: MIT
#include "plugin_backlog.h"

#include <cstring>

namespace {

[[nodiscard]] bool ends_record(char byte)
{
    return byte == '\n' || byte == '\r';
}

// Drops at least `needed` of the oldest bytes, and on to the end of the
// record that the cut falls in.
void drop_oldest(PluginBacklog* backlog, size_t needed)
{
    size_t drop = needed;
    while (drop < backlog->size && !ends_record(backlog->bytes[drop - 1]))
        ++drop;
    take_from_backlog(backlog, drop);
    backlog->dropped += drop;
}

} // namespace

void add_to_backlog(PluginBacklog* backlog, std::string_view chunk)
{
    if (chunk.size() >= backlog->bytes.size()) {
        backlog->dropped += backlog->size + chunk.size() - backlog->bytes.size();
        chunk.remove_prefix(chunk.size() - backlog->bytes.size());
        backlog->size = 0;
    }
    const size_t room = backlog->bytes.size() - backlog->size;
    if (chunk.size() > room)
        drop_oldest(backlog, chunk.size() - room);
    std::memcpy(backlog->bytes.data() + backlog->size, chunk.data(), chunk.size());
    backlog->size += chunk.size();
}

void take_from_backlog(PluginBacklog* backlog, size_t count)
{
    std::memmove(backlog->bytes.data(), backlog->bytes.data() + count, backlog->size - count);
    backlog->size -= count;
}
