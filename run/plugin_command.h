// SPDX-License-Identifier: MIT
// The plugin vantrel-run starts: the table's, or the one --plugin names,
// with TooLAME's total filled in.
#pragma once

#include "options.h"

#include <vantrel.h>

#include <array>
#include <span>

struct PluginCommand {
    vantrel_plugin row{};
    std::array<char, 24> total{};
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
};

// Fills `command` for `encoder`, saying on standard error why when it
// cannot. Returns 0 or -1.
[[nodiscard]] int make_plugin_command(const RunOptions& options, std::span<char* const> encoder,
                                      PluginCommand* command);
