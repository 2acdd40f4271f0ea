// SPDX-License-Identifier: MIT
// The plugin vantrel-run starts: the table's, or the one --plugin names,
// with TooLAME's total and the count of input files filled in.
#pragma once

#include "options.h"

#include <vantrel.h>

#include <array>
#include <span>

struct PluginCommand {
    vantrel_plugin row{};
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
};

// Names the plugin table in place of the installed one.
constexpr const char* PLUGIN_TABLE_VARIABLE = "VANTREL_PLUGIN_TABLE";

// The table VANTREL_PLUGIN_TABLE names, or nullptr for the installed one.
[[nodiscard]] const char* plugin_table();

// Fills `command` for `encoder`, saying on standard error why when it
// cannot. Returns 0 or -1.
[[nodiscard]] int make_plugin_command(const RunOptions& options, std::span<char* const> encoder,
                                      PluginCommand* command);
