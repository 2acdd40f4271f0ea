// SPDX-License-Identifier: MIT
// Writing report lines, the one way the plugins and vantrel-run do:
// "[P 0.420000]\n", "[W \"...\"]\n", "[E \"...\"]\n", a progress report
// with a message, "[P 0.500000 \"...\"]\n", and the start of an input file,
// "[F 2 3 \"b.wav\"]\n".
#pragma once

#include "terminal_text.h"
#include "text_part.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

// A host's reader takes at most 1023 characters as one line: a line the kit
// writes fits this with the NUL after it.
constexpr size_t WRITTEN_LINE_BYTES = 1024;

constexpr char REPORT_PROGRESS = 'P';
constexpr char REPORT_WARNING = 'W';
constexpr char REPORT_ERROR = 'E';
constexpr char REPORT_FILE = 'F';

// A unit of a message the report keeps: a tab stays, as a reader shows one
// as a gap; any other control would break the line or act on the terminal
// of whoever shows the message, and is left out.
[[nodiscard]] constexpr bool kept_in_report(const TerminalUnit& unit, char first)
{
    return !unit.control || first == '\t';
}

// A progress of -0 is a progress of 0, and is written so: "%f" would
// write it "-0.000000".
[[nodiscard]] constexpr double without_negative_zero(double fraction)
{
    return fraction == 0.0 ? 0.0 : fraction;
}

namespace report_writing_detail {

[[nodiscard]] constexpr bool needs_backslash(char c)
{
    return c == '"' || c == ']' || c == '\\';
}

// Appends `part` whole, or nothing when it does not fit before `end`.
[[nodiscard]] inline bool append(std::span<char> out, size_t end, size_t* at, std::string_view part)
{
    if (*at + part.size() > end)
        return false;
    for (const char c : part)
        out[(*at)++] = c;
    return true;
}

} // namespace report_writing_detail

// Writes the report that starts with `head` ("[P 0.500000", "[W") into
// `out`, NUL-terminated, then `message` in quotes when it is not empty,
// with a backslash before each '"', ']' and '\' and what a terminal would
// act on left out, cut at a whole character where the line would not fit
// `out`. Returns the line's length, its '\n' included; 0 when `out` cannot
// hold even the report without its message.
[[nodiscard]] inline size_t write_report_after_head(std::string_view head, std::string_view message,
                                                    std::span<char> out)
{
    using namespace report_writing_detail;
    constexpr std::string_view message_end = "\"]\n";
    constexpr std::string_view end = "]\n";
    if (out.empty())
        return 0;
    // The room for the line, less the NUL after it.
    const size_t room = out.size() - 1;
    size_t at = 0;
    if (head.empty() || !append(out, room, &at, head) || at + end.size() > room) {
        out[0] = '\0';
        return 0;
    }
    if (!message.empty() && append(out, room - message_end.size(), &at, " \"")) {
        for (size_t next = 0; next < message.size();) {
            const std::string_view rest = text_part(message, next);
            const TerminalUnit unit = first_terminal_unit(rest);
            next += unit.length;
            if (!kept_in_report(unit, rest[0]))
                continue;
            const bool escaped = unit.length == 1 && needs_backslash(rest[0]);
            if (at + unit.length + (escaped ? 1 : 0) > room - message_end.size())
                break;
            if (escaped)
                out[at++] = '\\';
            (void)append(out, room, &at, text_part(rest, 0, unit.length));
        }
        (void)append(out, room, &at, message_end);
    } else {
        (void)append(out, room, &at, end);
    }
    out[at] = '\0';
    return at;
}

// Writes the report of `kind` into `out` as write_report_after_head does:
// for progress `fraction` as "%f" (0 for -0), then `message`.
[[nodiscard]] inline size_t write_report_line(char kind, double fraction, std::string_view message,
                                              std::span<char> out)
{
    // "%f" of the largest double is some 320 characters.
    std::array<char, 512> head{};
    const int head_length =
        kind == REPORT_PROGRESS ? std::snprintf(head.data(), head.size(), "[P %f", without_negative_zero(fraction))
                                : std::snprintf(head.data(), head.size(), "[%c", kind);
    return write_report_after_head(
        std::string_view(head.data(), head_length > 0 ? static_cast<size_t>(head_length) : 0), message, out);
}

// Writes "[F PLACE COUNT \"NAME\"]\n": from here on the encoder works on its
// input `place` of `count` (0 when unknown), `name` as the encoder prints it.
[[nodiscard]] inline size_t write_file_report_line(long place, long count, std::string_view name, std::span<char> out)
{
    std::array<char, 64> head{};
    const int head_length = std::snprintf(head.data(), head.size(), "[F %ld %ld", place, count);
    return write_report_after_head(
        std::string_view(head.data(), head_length > 0 ? static_cast<size_t>(head_length) : 0), name, out);
}
