// SPDX-License-Identifier: MIT
#include "report_output.h"

#include "text_part.h"

#include <unistd.h>

#include <cerrno>

// Steps over whole terminal units, so bytes inside a longer unit are not judged on their own, and
// stops at the first kept character that is no blank.
bool has_word(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = text_part(text, at);
        const TerminalUnit unit = first_terminal_unit(rest);
        if (kept_in_report(unit, rest[0]) && !is_blank(rest[0]))
            return true;
        // The loop ends only because a unit takes at least one byte.
        at += unit.length;
    }
    return false;
}

std::string_view format_progress(double fraction, std::span<char, WRITTEN_LINE_BYTES> line)
{
    // The view points into the caller's buffer and lasts no longer than it.
    return {line.data(), write_report_line(REPORT_PROGRESS, fraction, {}, line)};
}

std::string_view format_file_start(int64_t place, int64_t count, std::string_view name,
                                   std::span<char, WRITTEN_LINE_BYTES> line)
{
    return {line.data(), write_file_report_line(static_cast<long>(place), static_cast<long>(count), name, line)};
}

std::string_view format_message(char kind, std::string_view text, std::span<char, WRITTEN_LINE_BYTES> line)
{
    const std::string_view words = trim_blanks(text);
    // Tested before writing, so blank text yields an empty view, not a report with an empty
    // message.
    if (!has_word(words))
        return {};
    return {line.data(), write_report_line(kind, 0.0, words, line)};
}

int write_line(int fd, std::string_view line)
{
    while (!line.empty()) {
        const ssize_t written = write(fd, line.data(), line.size());
        // A signal came before any byte was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return -1;
        // A write may take only part: 12 of 20 bytes leaves 8 for the next round.
        line.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}
