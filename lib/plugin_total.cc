// SPDX-License-Identifier: MIT
// The {total} of a table row: the input's length in the encoder's frames,
// given by the host or counted from the input WAV's header.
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
// A WAV header with its usual chunks fits in far less.
constexpr size_t WAV_HEADER_BYTES = 65536;
constexpr size_t NUMBER_TEXT = 24;

[[nodiscard]] bool wants_total(const vantrel_plugin& plugin)
{
    const char* word = plugin.text;
    // Words lie back to back, each ended by '\0', so strlen + 1 steps to the next one.
    for (int i = 0; i < plugin.word_count; ++i, word += std::strlen(word) + 1) {
        // Only a whole word counts: "--frames={total}" is no match and stays as it is.
        if (word == TOTAL_WORD)
            return true;
    }
    return false;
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
        // By this value vantrel_plugin_fill_total tells a file whose header gives no frame count
        // from one that could not be read, whose errno passes through.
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
    std::array<char, NUMBER_TEXT> number{};
    std::snprintf(number.data(), number.size(), "%ld", total);
    // The row is rebuilt in a second buffer because the number may be longer or shorter than
    // {total}, which shifts the words behind it. With total 12345, the words "prog {total}" shrink
    // from 13 stored bytes to 11.
    std::array<char, VANTREL_PLUGIN_TEXT> text{};
    size_t used = 0;
    const char* word = plugin->text;
    for (int i = 0; i < plugin->word_count; ++i, word += std::strlen(word) + 1) {
        const char* put = word == TOTAL_WORD ? number.data() : word;
        const size_t size = std::strlen(put) + 1;
        // The size includes the terminator. Returning here leaves the plugin's own text untouched.
        if (used + size > text.size()) {
            errno = ERANGE;
            return -1;
        }
        std::memcpy(text.data() + used, put, size);
        used += size;
    }
    // One word replaces one word, so word_count still holds; the bytes past the last word are
    // zero.
    std::memcpy(plugin->text, text.data(), text.size());
    return 0;
}

extern "C" int vantrel_plugin_fill_total(vantrel_plugin* plugin, const char* const* encoder_argv, char* error,
                                         size_t error_size)
{
    if (plugin == nullptr || encoder_argv == nullptr || encoder_argv[0] == nullptr) {
        set_call_error(error, error_size, "vantrel_plugin_fill_total", EINVAL);
        errno = EINVAL;
        return -1;
    }
    // A row without {total} succeeds before the command is searched, so it needs no WAV input.
    if (!wants_total(*plugin))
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
    // A count of 0 or less is turned down there with EINVAL, so {total} is never replaced by one.
    return vantrel_plugin_set_total(plugin, frames);
}
