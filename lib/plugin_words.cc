// SPDX-License-Identifier: MIT
// The words of a table row that the library fills from the encoder's
// command: {total}, the input's length in the encoder's frames, given by
// the host or counted from the input WAV's header, and {inputs}, the count
// of the command's input files, given by the host or counted on its
// command line.
#include "command_inputs.h"
#include "file_start.h"
#include "run_error.h"
#include "wav_total.h"

#include <vantrel.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Where a row's arguments want the input's length in frames.
constexpr std::string_view TOTAL_WORD = "{total}";
// Where they want the count of the command's input files.
constexpr std::string_view INPUTS_WORD = "{inputs}";
// A WAV header with its usual chunks fits in far less.
constexpr size_t WAV_HEADER_BYTES = 65536;
constexpr size_t NUMBER_TEXT = 24;

[[nodiscard]] bool wants_word(const vantrel_plugin& plugin, std::string_view wanted)
{
    const char* word = plugin.text;
    for (int i = 0; i < plugin.word_count; ++i, word += std::strlen(word) + 1) {
        if (word == wanted)
            return true;
    }
    return false;
}

// Writes `number` in place of each `wanted` word of the row. Returns 0, or
// -1 with errno ERANGE when the row would not fit.
[[nodiscard]] int set_word(vantrel_plugin* plugin, std::string_view wanted, long number)
{
    std::array<char, NUMBER_TEXT> value{};
    std::snprintf(value.data(), value.size(), "%ld", number);
    std::array<char, VANTREL_PLUGIN_TEXT> text{};
    size_t used = 0;
    const char* word = plugin->text;
    for (int i = 0; i < plugin->word_count; ++i, word += std::strlen(word) + 1) {
        const char* put = word == wanted ? value.data() : word;
        const size_t size = std::strlen(put) + 1;
        if (used + size > text.size()) {
            errno = ERANGE;
            return -1;
        }
        std::memcpy(text.data() + used, put, size);
        used += size;
    }
    std::memcpy(plugin->text, text.data(), text.size());
    return 0;
}

[[nodiscard]] bool lacks_command(const vantrel_plugin* plugin, const char* const* encoder_argv)
{
    return plugin == nullptr || encoder_argv == nullptr || encoder_argv[0] == nullptr;
}

} // namespace

extern "C" int vantrel_wav_frames(const char* path, long samples_per_frame, long* frames)
{
    if (path == nullptr || frames == nullptr || samples_per_frame <= 0) {
        errno = EINVAL;
        return -1;
    }
    std::array<char, WAV_HEADER_BYTES> header{};
    const ssize_t length = read_file_start(path, header);
    if (length < 0)
        return -1;
    if (wav_frames(std::string_view(header.data(), static_cast<size_t>(length)), samples_per_frame, frames) != 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

extern "C" int vantrel_plugin_set_total(vantrel_plugin* plugin, long total)
{
    if (plugin == nullptr || total <= 0) {
        errno = EINVAL;
        return -1;
    }
    return set_word(plugin, TOTAL_WORD, total);
}

extern "C" int vantrel_plugin_set_inputs(vantrel_plugin* plugin, long inputs)
{
    if (plugin == nullptr || inputs < 0) {
        errno = EINVAL;
        return -1;
    }
    return set_word(plugin, INPUTS_WORD, inputs);
}

extern "C" int vantrel_plugin_fill_total(vantrel_plugin* plugin, const char* const* encoder_argv, char* error,
                                         size_t error_size)
{
    if (lacks_command(plugin, encoder_argv)) {
        set_call_error(error, error_size, "vantrel_plugin_fill_total", EINVAL);
        errno = EINVAL;
        return -1;
    }
    if (!wants_word(*plugin, TOTAL_WORD))
        return 0;
    const char* input = toolame_input(encoder_argv);
    if (input == nullptr) {
        set_call_error_text(error, error_size, "%s: no .wav input to count the frames of", encoder_argv[0]);
        errno = ENOENT;
        return -1;
    }
    long frames = 0;
    if (vantrel_wav_frames(input, TOOLAME_FRAME_SAMPLES, &frames) != 0) {
        if (errno == EINVAL)
            set_call_error_text(error, error_size, "%s: no WAV header to count the frames of", input);
        else
            set_call_error(error, error_size, input, errno);
        return -1;
    }
    return vantrel_plugin_set_total(plugin, frames);
}

extern "C" int vantrel_plugin_fill(vantrel_plugin* plugin, const char* const* encoder_argv, char* error,
                                   size_t error_size)
{
    if (lacks_command(plugin, encoder_argv)) {
        set_call_error(error, error_size, "vantrel_plugin_fill", EINVAL);
        errno = EINVAL;
        return -1;
    }
    if (vantrel_plugin_fill_total(plugin, encoder_argv, error, error_size) != 0)
        return -1;
    if (!wants_word(*plugin, INPUTS_WORD))
        return 0;
    // An encoder the library knows no options of has an unknown count, 0.
    std::string_view value_options;
    const long inputs = encoder_value_options(encoder_argv[0], &value_options) == 0
                            ? count_command_inputs(encoder_argv, value_options)
                            : 0;
    if (vantrel_plugin_set_inputs(plugin, inputs) != 0) {
        set_call_error(error, error_size, "vantrel_plugin_fill", errno);
        return -1;
    }
    return 0;
}
