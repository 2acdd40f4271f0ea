// SPDX-License-Identifier: MIT
#include "report_line.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr double NO_PROGRESS = -1.0;

// Writes `c` at `*length` while room for the terminating NUL remains.
void append_bounded(std::span<char> message, size_t* length, char c)
{
    if (*length + 1 < message.size())
        message[(*length)++] = c;
}

// Copies a message that starts right after its opening quote, up to the
// first unescaped quote or closing bracket or the end of the text.
void copy_message(std::string_view text, std::span<char> message)
{
    size_t length = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == ']')
            break;
        if (text[i] == '\\') {
            if (++i == text.size())
                break;
        }
        append_bounded(message, &length, text[i]);
    }
    message[length] = '\0';
}

// Looks for a quoted message in the text after the kind letter; a closing
// bracket ahead of any quote means the report has none.
void find_message(std::string_view after_kind, std::span<char> message)
{
    const size_t stop = after_kind.find_first_of("\"]");
    if (stop != std::string_view::npos && after_kind[stop] == '"') {
        after_kind.remove_prefix(stop + 1); // unlike substr, it cannot throw
        copy_message(after_kind, message);
    }
}

// sscanf, not strtod: the two differ on text such as "0x", which strtod
// reads as 0 and sscanf as no number at all.
[[nodiscard]] double read_progress_number(const char* text)
{
    double value = NO_PROGRESS;
    return std::sscanf(text, "%lf", &value) == 1 ? value : NO_PROGRESS;
}

[[nodiscard]] int judge_progress(double progress)
{
    // Written as a positive test so that nan fails it too.
    if (progress >= 0.0 && progress <= 1.0)
        return PLUGIN_MSG_PROGRESS;
    std::fprintf(stderr, "*** parse err at : 1 : invalid progress : %f\n", progress);
    return PLUGIN_MSG_PARSE_ERR;
}

[[nodiscard]] int judge_message(const char* message, int kind, const char* diagnostic)
{
    if (message[0] != '\0')
        return kind;
    std::fputs(diagnostic, stderr);
    return PLUGIN_MSG_PARSE_ERR;
}

} // namespace

int parse_report(const char* line, double* progress, std::span<char> message)
{
    *progress = NO_PROGRESS;
    if (message.empty())
        return PLUGIN_MSG_PARSE_ERR;
    message[0] = '\0';

    const std::string_view text(line);
    const size_t open = text.find('[');
    if (open == std::string_view::npos) {
        std::fputs("*** parse err at : 0 : cannot find leading '['\n", stderr);
        return PLUGIN_MSG_PARSE_ERR;
    }
    if (open + 1 == text.size())
        return PLUGIN_MSG_PARSE_ERR; // no kind letter
    const char kind = text[open + 1];
    const char* after_kind = line + open + 2;
    if (kind == 'P')
        *progress = read_progress_number(after_kind);
    find_message(after_kind, message);

    switch (kind) {
    case 'P':
        return judge_progress(*progress);
    case 'W':
        return judge_message(message.data(), PLUGIN_MSG_WARNING,
                             "*** parse err at : 2 : warning report w/o msg\n");
    case 'E':
        return judge_message(message.data(), PLUGIN_MSG_ERROR,
                             "*** parse err at : 3 : error report w/o msg\n");
    default:
        return PLUGIN_MSG_PARSE_ERR;
    }
}
