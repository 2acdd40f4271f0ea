// SPDX-License-Identifier: MIT
#include "plugin_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

const char* plugin_table()
{
    const char* table = std::getenv(PLUGIN_TABLE_VARIABLE);
    // A variable set to nothing counts as unset.
    return table != nullptr && table[0] != '\0' ? table : nullptr;
}

int make_plugin_command(const RunOptions& options, std::span<char* const> encoder, PluginCommand* command)
{
    if (options.plugin != nullptr) {
        if (vantrel_plugin_from_command(options.plugin, &command->row) != 0) {
            // errno must be read before any other call can change it.
            std::fputs(errno == ERANGE ? "vantrel-run: --plugin: too long a command\n"
                                       : "vantrel-run: --plugin: no program named\n", stderr);
            return -1;
        }
    } else {
        std::array<char, 512> error{};
        // encoder[0] needs a non-empty span, which read_run_options ensures unless help or version
        // was asked for.
        if (vantrel_plugin_lookup(plugin_table(), encoder[0], &command->row, error.data(), error.size()) != 0) {
            // Compares the nine characters of "no plugin" at the start of the library's message,
            // so other failures get no hint about --plugin.
            std::fprintf(stderr, "vantrel-run: %s%s\n", error.data(),
                         std::strncmp(error.data(), "no plugin", 9) == 0 ? "; name one with --plugin" : "");
            return -1;
        }
    }
    // A total the user gives takes the place of {total} first, so that the
    // library counts only what is left: the frames, and the input files.
    if (options.total > 0 && vantrel_plugin_set_total(&command->row, options.total) != 0) {
        std::fputs("vantrel-run: --total: too long a command\n", stderr);
        return -1;
    }
    std::array<char, 512> error{};
    // No length is passed: `encoder` is the tail of main's argv, which ends in a null pointer.
    if (vantrel_plugin_fill(&command->row, encoder.data(), error.data(), error.size()) != 0) {
        // The hint is left out when a total was already given.
        std::fprintf(stderr, "vantrel-run: %s%s\n", error.data(), options.total > 0 ? "" : "; give --total");
        return -1;
    }
    // Comes last, once the total and the fill have been applied to the row; its result becomes
    // this function's.
    return vantrel_plugin_argv(&command->row, command->argv.data(), command->argv.size());
}
