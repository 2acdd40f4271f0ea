// SPDX-License-Identifier: MIT
#include "sox.h"

#include "plugin_io.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace {

// One status line is about 80 bytes, so a chunk holds at least one whole.
constexpr size_t CHUNK_BYTES = 256;

constexpr std::string_view FIGURE_START = "In:";
constexpr char FIGURE_END = '%';
constexpr double PERCENT_COMPLETE = 100.0;

// Reads the figure that starts `text` and must end at FIGURE_END. from_chars
// ignores the locale, so "17.2" reads the same wherever the host runs.
[[nodiscard]] int read_figure(std::string_view text, double* percent)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + text.size() || *end != FIGURE_END)
        return -1;
    // Written as a positive test so that nan fails it too.
    if (!(value >= 0.0 && value <= PERCENT_COMPLETE))
        return -1;
    *percent = value;
    return 0;
}

} // namespace

int parse_sox_chunk(std::string_view chunk, double* fraction)
{
    // The newest figure is the last; the chunk may end in the middle of it,
    // and then the one before it is taken.
    for (size_t at = chunk.rfind(FIGURE_START); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : chunk.rfind(FIGURE_START, at - 1)) {
        double percent = 0.0;
        if (read_figure(chunk.substr(at + FIGURE_START.size()), &percent) == 0) {
            *fraction = percent / PERCENT_COMPLETE;
            return 0;
        }
    }
    return -1;
}

int read_progress(int fd, double* fraction)
{
    std::array<char, CHUNK_BYTES + 1> buffer{};
    std::string_view chunk;
    if (read_chunk(fd, buffer, &chunk) < 0)
        return -1;
    // What sox wrote while the plugin slept is old news; left unread it
    // would fill the terminal and stall sox.
    discard_waiting_input(fd);
    return parse_sox_chunk(chunk, fraction);
}
