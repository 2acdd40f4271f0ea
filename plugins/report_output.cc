// SPDX-License-Identifier: MIT
#include "report_output.h"
#include "text_view.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr std::string_view BLANKS = " \t";

constexpr bool needs_backslash(char c)
{
    return c == '"' || c == ']' || c == '\\';
}

// A control character other than a tab could break the line or move a
// terminal's cursor where the host shows the message.
constexpr bool is_dropped(char c)
{
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return {};
    return view_of(text, first, text.find_last_not_of(BLANKS) - first + 1);
}

} // namespace

std::string_view format_progress(double fraction, std::span<char, REPORT_LINE_BYTES> line)
{
    const int length = std::snprintf(line.data(), line.size(), "[P %f]\n", fraction);
    return {line.data(), length > 0 ? static_cast<size_t>(length) : 0};
}

std::string_view format_message(char kind, std::string_view text, std::span<char, REPORT_LINE_BYTES> line)
{
    const std::string_view words = trimmed(text);
    if (words.empty())
        return {};
    constexpr std::string_view tail = "\"]\n";
    // Room for the text: the line less its head "[K \"", its tail and the
    // character the reader keeps for its terminating NUL.
    const size_t text_end = line.size() - 1 - tail.size();
    size_t at = 0;
    line[at++] = '[';
    line[at++] = kind;
    line[at++] = ' ';
    line[at++] = '"';
    // Words made only of dropped characters and blanks are no words.
    bool has_word = false;
    for (const char c : words) {
        if (is_dropped(c))
            continue;
        const size_t width = needs_backslash(c) ? 2 : 1;
        if (at + width > text_end)
            break;
        if (width == 2)
            line[at++] = '\\';
        line[at++] = c;
        has_word = has_word || BLANKS.find(c) == std::string_view::npos;
    }
    if (!has_word)
        return {};
    std::copy_n(tail.data(), tail.size(), line.data() + at);
    at += tail.size();
    return {line.data(), at};
}

int write_line(int fd, std::string_view line)
{
    while (!line.empty()) {
        const ssize_t written = write(fd, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return -1;
        line.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}
