// SPDX-License-Identifier: MIT
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr int MIN_BAR = 10;
constexpr int SECONDS_PER_MINUTE = 60;
// The file's label takes at most this share of the line: a third.
constexpr int LABEL_SHARE = 3;

// "m:ss", or "--:--" when it cannot be known yet.
void format_duration(double seconds, std::span<char> out)
{
    if (!(seconds >= 0.0) || seconds > 1e7) {
        std::snprintf(out.data(), out.size(), "--:--");
        return;
    }
    const long whole = static_cast<long>(seconds + 0.5);
    std::snprintf(out.data(), out.size(), "%ld:%02ld", whole / SECONDS_PER_MINUTE, whole % SECONDS_PER_MINUTE);
}

} // namespace

size_t format_progress_bar(double progress, double elapsed_seconds, int columns, const char* file,
                           std::span<char> out)
{
    progress = std::clamp(progress, 0.0, 1.0);
    char elapsed[24];
    char left[24];
    format_duration(elapsed_seconds, elapsed);
    format_duration(progress > 0.0 ? elapsed_seconds * (1.0 - progress) / progress : -1.0, left);
    char tail[80];
    const int tail_length = std::snprintf(tail, sizeof tail, "] %3d%%  %s elapsed, %s left",
                                          static_cast<int>(progress * 100.0), elapsed, left);
    // The file's label, its end kept: "...long name.wav 2/3 ".
    const std::string_view whole_label = file;
    const size_t most_label = static_cast<size_t>(std::max(0, columns / LABEL_SHARE));
    const std::string_view label =
        whole_label.size() > most_label ? whole_label.substr(whole_label.size() - most_label) : whole_label;
    const int label_columns = label.empty() ? 0 : static_cast<int>(label.size()) + 1;
    // "\r[" before the bar, the tail after it, one column kept free.
    const int bar = std::max(MIN_BAR, columns - 1 - 1 - tail_length - label_columns);
    const int filled = static_cast<int>(progress * bar);
    size_t length = 0;
    auto put = [&](char c) {
        if (length + 1 < out.size())
            out[length++] = c;
    };
    put('\r');
    for (const char c : label)
        put(c);
    if (!label.empty())
        put(' ');
    put('[');
    for (int i = 0; i < bar; ++i)
        put(i < filled ? '#' : ' ');
    for (int i = 0; i < tail_length; ++i)
        put(tail[i]);
    out[length] = '\0';
    return length;
}
