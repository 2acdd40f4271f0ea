// SPDX-License-Identifier: MIT
// vantrel_read_report: one report line in, its kind, number and message out;
// vantrel_read_file_report: the numbers of a file report.
#include "number.h"
#include "text_part.h"

#include <vantrel.h>

#include <cerrno>

#include <string_view>

namespace {

constexpr double NO_PROGRESS = -1.0;
// A file's place and count are whole numbers of at most this many digits.
constexpr size_t MOST_COUNT_DIGITS = 9;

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

// Reads a whole number of MOST_COUNT_DIGITS digits at most, after blanks,
// off the front of `text`; it must end at a blank, a quote, a bracket or the
// end. Returns 0 and sets `number`, or -1.
[[nodiscard]] int take_count(std::string_view* text, long* number)
{
    size_t at = 0;
    while (at < text->size() && ((*text)[at] == ' ' || (*text)[at] == '\t'))
        ++at;
    const size_t digits = at;
    long value = 0;
    while (at < text->size() && is_decimal_digit((*text)[at]) && at - digits < MOST_COUNT_DIGITS)
        value = value * 10 + ((*text)[at++] - '0');
    const bool ended = at == text->size() || std::string_view(" \t\"]").find((*text)[at]) != std::string_view::npos;
    if (at == digits || !ended)
        return -1;
    *number = value;
    text->remove_prefix(at);
    return 0;
}

// The place and count after a file report's kind letter: a place from 1,
// and a count of 0 (unknown) or at least the place.
[[nodiscard]] int read_file_numbers(std::string_view after_kind, long* place, long* count)
{
    if (take_count(&after_kind, place) != 0 || take_count(&after_kind, count) != 0)
        return -1;
    return *place >= 1 && (*count == 0 || *count >= *place) ? 0 : -1;
}

// The text after the kind letter of the report in `line`, which starts at
// its first '['; sets `kind` to the letter, or '\0' when there is none.
// Returns -1 when the line has no '['.
[[nodiscard]] int after_kind_letter(std::string_view line, char* kind, std::string_view* after_kind)
{
    const size_t open = line.find('[');
    if (open == std::string_view::npos)
        return -1;
    *kind = open + 1 < line.size() ? line[open + 1] : '\0';
    *after_kind = text_part(line, open + 2);
    return 0;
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

[[nodiscard]] int judge(char kind, std::string_view after_kind, vantrel_report* report)
{
    long place = 0;
    long count = 0;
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
    case 'F':
        if (read_file_numbers(after_kind, &place, &count) != 0)
            return reject(report, VANTREL_FILE_WITHOUT_PLACE);
        if (report->message_length > 0)
            return accept(report, VANTREL_FILE);
        return reject(report, VANTREL_FILE_WITHOUT_NAME);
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

    char kind = '\0';
    std::string_view after_kind;
    if (after_kind_letter(text, &kind, &after_kind) != 0)
        return reject(report, VANTREL_NO_OPENING_BRACKET);
    if (kind == '\0')
        return reject(report, VANTREL_UNKNOWN_KIND); // no kind letter
    double number = NO_PROGRESS;
    if (kind == 'P' && read_number(after_kind, &number) == 0)
        report->progress = number;
    find_message(after_kind, &out);
    terminate(&out);
    report->message_length = out.length;
    return judge(kind, after_kind, report);
}

extern "C" int vantrel_read_file_report(const char* line, size_t length, long* place, long* count)
{
    vantrel_report report{};
    if (place == nullptr || count == nullptr ||
        vantrel_read_report(line, length, &report, nullptr, 0) != VANTREL_FILE) {
        errno = EINVAL;
        return -1;
    }
    std::string_view text(line, length);
    text = text_part(text, 0, text.find('\0'));
    char kind = '\0';
    std::string_view after_kind;
    return after_kind_letter(text, &kind, &after_kind) == 0 ? read_file_numbers(after_kind, place, count) : -1;
}
