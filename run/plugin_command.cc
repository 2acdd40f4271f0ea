// SPDX-License-Identifier: MIT
#include "plugin_command.h"

#include "wav_total.h"

#include <file_start.h>
#include <plugin_table.h>


#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Where the table's arguments want the input's length in frames.
constexpr std::string_view TOTAL_WORD = "{total}";
// A WAV header with its usual chunks fits in far less.
constexpr size_t WAV_HEADER_BYTES = 65536;

[[nodiscard]] int work_out_total(const RunOptions& options, std::span<char* const> encoder, long* total)
{
    if (options.total > 0) {
        *total = options.total;
        return 0;
    }
    const char* input = toolame_input(encoder);
    if (input == nullptr) {
        std::fputs("vantrel-run: no .wav input to count the frames of; give --total\n", stderr);
        return -1;
    }
    std::array<char, WAV_HEADER_BYTES> header{};
    const ssize_t length = read_file_start(input, header);
    if (length < 0) {
        std::fprintf(stderr, "vantrel-run: %s: %s\n", input, std::strerror(errno));
        return -1;
    }
    if (wav_frames(std::string_view(header.data(), static_cast<size_t>(length)), total) != 0) {
        std::fprintf(stderr, "vantrel-run: %s: no WAV header to count the frames of; give --total\n", input);
        return -1;
    }
    return 0;
}

[[nodiscard]] int fill_total(const RunOptions& options, std::span<char* const> encoder, PluginCommand* command)
{
    for (const char*& word : command->argv) {
        if (word == nullptr || word != TOTAL_WORD)
            continue;
        long total = 0;
        if (work_out_total(options, encoder, &total) != 0)
            return -1;
        std::snprintf(command->total.data(), command->total.size(), "%ld", total);
        word = command->total.data();
    }
    return 0;
}

} // namespace

const char* plugin_table()
{
    const char* table = std::getenv(PLUGIN_TABLE_VARIABLE);
    return table != nullptr && table[0] != '\0' ? table : nullptr;
}

int make_plugin_command(const RunOptions& options, std::span<char* const> encoder, PluginCommand* command)
{
    if (options.plugin != nullptr) {
        if (split_plugin_words(options.plugin, &command->row) != 0) {
            std::fputs("vantrel-run: --plugin: too long a command\n", stderr);
            return -1;
        }
    } else {
        std::array<char, 512> error{};
        if (vantrel_plugin_lookup(plugin_table(), encoder[0], &command->row, error.data(), error.size()) != 0) {
            std::fprintf(stderr, "vantrel-run: %s%s\n", error.data(),
                         std::strncmp(error.data(), "no plugin", 9) == 0 ? "; name one with --plugin" : "");
            return -1;
        }
    }
    if (vantrel_plugin_argv(&command->row, command->argv.data(), command->argv.size()) != 0)
        return -1;
    return fill_total(options, encoder, command);
}
