// SPDX-License-Identifier: MIT
#include "flac.h"

#include "decimal.h"
#include "plugin_io.h"

#include <array>
#include <cstddef>

namespace {

// flac ends the name of its input with this, then prints the figure.
constexpr std::string_view INPUT_NAME_END = "wav: ";
constexpr char FIGURE_END = '%';
constexpr char BACKSPACE = '\b';

// Where the figure of `chunk` starts, or npos. A chunk that names the input
// is read after the name. One that does not comes from flac 1.3 or later,
// which overwrites its figure with backspaces: the first digit after a
// backspace starts the oldest figure in the chunk, while digits with none
// before them are the tail of a figure that the previous read cut in two.
size_t figure_start(std::string_view chunk)
{
    const size_t name_end = chunk.find(INPUT_NAME_END);
    if (name_end != std::string_view::npos)
        return name_end + INPUT_NAME_END.size();
    // flac writes two dozen backspaces before each figure: one pass from the
    // first of them costs a tenth of a search per backspace.
    for (size_t at = chunk.find(BACKSPACE); at != std::string_view::npos && at + 1 < chunk.size(); ++at) {
        if (chunk[at] == BACKSPACE && is_decimal_digit(chunk[at + 1]))
            return at + 1;
    }
    return std::string_view::npos;
}

} // namespace

int parse_flac_chunk(std::string_view chunk, uint32_t* percentage)
{
    const size_t start = figure_start(chunk);
    if (start == std::string_view::npos)
        return -1;
    const size_t end = chunk.find(FIGURE_END, start);
    if (end == std::string_view::npos)
        return -1;
    int32_t figure = 0;
    // Text with no digit reads as 0, as strtol gives it, and is reported so.
    if (read_decimal(chunk.substr(start, end - start), &figure) != 0)
        figure = 0;
    if (figure < 0 || figure > static_cast<int32_t>(PERCENT_COMPLETE))
        return -1;
    *percentage = static_cast<uint32_t>(figure);
    return 0;
}

int read_progress(int fd, uint32_t* percentage)
{
    std::array<char, FLAC_CHUNK_BYTES + 1> buffer{};
    std::string_view chunk;
    if (read_chunk(fd, buffer, &chunk) < 0)
        return -1;
    // flac 1.2 writes several kilobytes of progress a second. Left unread it
    // would fill the terminal and stall the encoder; dropped, it leaves the
    // next read with what flac wrote during the sleep, so reports keep pace.
    discard_waiting_input(fd);
    return parse_flac_chunk(chunk, percentage);
}
