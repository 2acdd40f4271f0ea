// SPDX-License-Identifier: MIT
// vantrel_read_report: one report line in, its kind, number and message out.
#include "number.h"
#include "text_part.h"

#include <vantrel.h>

#include <cerrno>

#include <string_view>

namespace {

constexpr double NO_PROGRESS = -1.0;

// The caller's message buffer, written only while room for the NUL is left.
struct MessageOut {
    char* data;
    size_t size;
    size_t length; // of the whole message, also what did not fit
};

void append(MessageOut* out, char c)
{
    if (out->length + 1 < out->size)
        out->data[out->length] = c;
    ++out->length;
}

void terminate(MessageOut* out)
{
    if (out->size > 0)
        out->data[out->length < out->size ? out->length : out->size - 1] = '\0';
}

// Copies a message that starts right after its opening quote, up to the
// first unescaped quote or closing bracket or the end of the text. A
// backslash makes the next character literal.
void copy_message(std::string_view text, MessageOut* out)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == ']')
            break;
        if (text[i] == '\\' && ++i == text.size())
            break;
        append(out, text[i]);
    }
}

// Looks for a quoted message in the text after the kind letter; a closing
// bracket ahead of any quote means the report has none.
void find_message(std::string_view after_kind, MessageOut* out)
{
    const size_t stop = after_kind.find_first_of("\"]");
    if (stop != std::string_view::npos && after_kind[stop] == '"')
        copy_message(text_part(after_kind, stop + 1), out);
}

[[nodiscard]] int reject(vantrel_report* report, int why)
{
    report->kind = VANTREL_REJECTED;
    report->rejection = why;
    return VANTREL_REJECTED;
}

[[nodiscard]] int accept(vantrel_report* report, int kind)
{
    report->kind = kind;
    report->rejection = VANTREL_ACCEPTED;
    return kind;
}

[[nodiscard]] int judge(char kind, vantrel_report* report)
{
    switch (kind) {
    case 'P':
        // Written as a positive test so that nan fails it too.
        if (report->progress >= 0.0 && report->progress <= 1.0)
            return accept(report, VANTREL_PROGRESS);
        return reject(report, VANTREL_PROGRESS_OUT_OF_RANGE);
    case 'W':
        if (report->message_length > 0)
            return accept(report, VANTREL_WARNING);
        return reject(report, VANTREL_WARNING_WITHOUT_MESSAGE);
    case 'E':
        if (report->message_length > 0)
            return accept(report, VANTREL_ERROR);
        return reject(report, VANTREL_ERROR_WITHOUT_MESSAGE);
    default:
        return reject(report, VANTREL_UNKNOWN_KIND);
    }
}

} // namespace

extern "C" int vantrel_read_report(const char* line, size_t length, vantrel_report* report,
                                   char* message, size_t message_size)
{
    if ((line == nullptr && length > 0) || report == nullptr) {
        errno = EINVAL;
        return VANTREL_REJECTED;
    }
    std::string_view text(line, length);
    text = text_part(text, 0, text.find('\0'));
    MessageOut out{message, message_size, 0};
    report->progress = NO_PROGRESS;
    report->message_length = 0;
    terminate(&out);

    const size_t open = text.find('[');
    if (open == std::string_view::npos)
        return reject(report, VANTREL_NO_OPENING_BRACKET);
    if (open + 1 == text.size())
        return reject(report, VANTREL_UNKNOWN_KIND); // no kind letter
    const char kind = text[open + 1];
    const std::string_view after_kind = text_part(text, open + 2);
    double number = NO_PROGRESS;
    if (kind == 'P' && read_number(after_kind, &number) == 0)
        report->progress = number;
    find_message(after_kind, &out);
    terminate(&out);
    report->message_length = out.length;
    return judge(kind, report);
}
