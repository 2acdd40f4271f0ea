// SPDX-License-Identifier: MIT
#include "sox.h"

#include <charconv>

namespace sox {
namespace {

constexpr std::string_view FIGURE_START = "In:";
constexpr char FIGURE_END = '%';
constexpr double PERCENT_COMPLETE = 100.0;

constexpr std::string_view ERROR_START = "sox FAIL";
constexpr std::string_view WARNING_START = "sox WARN";

// Reads the figure that starts `text` and must end at FIGURE_END. from_chars
// ignores the locale, so "17.2" reads the same wherever the host runs.
[[nodiscard]] int read_figure(std::string_view text, double* percent)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *percent);
    return error == std::errc() && end != text.data() + text.size() && *end == FIGURE_END ? 0 : -1;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    RecordReading reading;
    if (record.starts_with(ERROR_START) || record.starts_with(WARNING_START)) {
        reading.kind = record.starts_with(ERROR_START) ? RECORD_ERROR : RECORD_WARNING;
        reading.message = record;
        return reading;
    }
    const size_t start = record.find(FIGURE_START);
    double percent = 0.0;
    // The core passes over a figure outside 0 to 1, so 140 % gives no report.
    if (start != std::string_view::npos && read_figure(record.substr(start + FIGURE_START.size()), &percent) == 0) {
        reading.kind = RECORD_FIGURE;
        reading.fraction = percent / PERCENT_COMPLETE;
    }
    return reading;
}

} // namespace sox
