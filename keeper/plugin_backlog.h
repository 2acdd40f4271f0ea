// SPDX-License-Identifier: MIT
// The encoder's output that the plugin has not taken yet. The encoder never
// waits for the plugin: when the plugin falls this far behind, the oldest
// records go, whole, and the newest stay, since a plugin reports where the
// encoder is now. No record reaches the plugin joined to another, nor
// without its start: a record's end is as the encoder wrote it or not there.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Many screens of progress lines; a plugin this far behind has stalled.
constexpr size_t PLUGIN_BACKLOG_BYTES = 65536;

struct PluginBacklog {
    // Not cleared: a byte is written before it is read, and a page of a
    // backlog the encoder never fills is never touched.
    std::array<char, PLUGIN_BACKLOG_BYTES> bytes;
    size_t size = 0;
    size_t dropped = 0;           // bytes the plugin never got
    bool front_in_record = false; // the plugin has the start of the first record
    bool skipping = false;        // the newest record lost its start: its rest goes too
};

// Appends `chunk`, making room by dropping the oldest whole records (each
// ends in one of RECORD_SEPARATORS). The record whose start the plugin has
// is never dropped: where it alone fills the backlog, bytes go from its
// middle, so that the plugin still gets one record, its start and its end.
void add_to_backlog(PluginBacklog* backlog, std::string_view chunk);

// Forgets the first `count` bytes, which the plugin has taken.
void take_from_backlog(PluginBacklog* backlog, size_t count);
