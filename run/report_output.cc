// SPDX-License-Identifier: MIT
#include "report_output.h"

#include "report_line_writer.h"
#include "terminal_text.h"
#include "text_part.h"

#include <cstdio>
#include <string_view>

namespace {

// Appends to a buffer that always stays terminated; what does not fit is
// left out.
struct Text {
    std::span<char> out;
    size_t length = 0;
};

void add(Text* text, std::string_view part)
{
    for (const char c : part) {
        if (text->length + 1 >= text->out.size())
            break;
        text->out[text->length++] = c;
    }
    if (!text->out.empty())
        text->out[text->length] = '\0';
}

void add_escaped_byte(Text* text, unsigned char byte)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
    add(text, escaped);
}

// A JSON string of strict UTF-8: a valid character stays as it is, but a
// control (C0, DEL, C1) is escaped, and a byte that is no part of a valid
// character (Latin-1, say) is read as Latin-1, its value escaped as a code
// point: \u00e9 for 0xe9. Nothing is lost, and nothing invalid goes out.
void add_json_string(Text* text, std::string_view value)
{
    add(text, "\"");
    for (size_t at = 0; at < value.size();) {
        const std::string_view rest = text_part(value, at);
        const TerminalUnit unit = first_terminal_unit(rest);
        const auto lead = static_cast<unsigned char>(rest[0]);
        if (unit.length == 1 && (lead == '"' || lead == '\\')) {
            add(text, "\\");
            add(text, text_part(rest, 0, 1));
        } else if (unit.length == 1 && (unit.control || lead >= 0x80)) {
            add_escaped_byte(text, lead);
        } else if (unit.control) {
            add_escaped_byte(text, static_cast<unsigned char>(rest[1])); // C2 80 to C2 9F: U+0080 to U+009F
        } else {
            add(text, text_part(rest, 0, unit.length));
        }
        at += unit.length;
    }
    add(text, "\"");
}

// The message as the plugin gave it, less the start of a character that the
// library's buffer cut off at its end.
[[nodiscard]] std::string_view whole_message(const vantrel_report& report, const char* message)
{
    std::string_view text(message);
    if (report.message_length <= text.size())
        return text;
    size_t start = text.size();
    while (start > 0 && text.size() - start < 3 && is_utf8_continuation(static_cast<unsigned char>(text[start - 1])))
        --start;
    if (start > 0 && utf8_length(text_part(text, start - 1)) == 0 &&
        static_cast<unsigned char>(text[start - 1]) >= 0xc2)
        return text_part(text, 0, start - 1);
    return text;
}

[[nodiscard]] char kind_letter(int kind)
{
    return kind == VANTREL_PROGRESS ? 'P' : kind == VANTREL_WARNING ? 'W' : 'E';
}

[[nodiscard]] const char* kind_name(int kind)
{
    return kind == VANTREL_PROGRESS ? "progress" : kind == VANTREL_WARNING ? "warning" : "error";
}

} // namespace

size_t format_report_line(const vantrel_report& report, const char* message, std::span<char> out)
{
    return write_report_line(kind_letter(report.kind), report.progress, whole_message(report, message), out);
}

size_t format_report_json(const vantrel_report& report, const char* message, std::span<char> out)
{
    Text text{out};
    add(&text, "{\"kind\":");
    add_json_string(&text, kind_name(report.kind));
    if (report.kind == VANTREL_PROGRESS) {
        char number[32];
        std::snprintf(number, sizeof number, ",\"progress\":%f", without_negative_zero(report.progress));
        add(&text, number);
    }
    const std::string_view whole = whole_message(report, message);
    if (!whole.empty()) {
        add(&text, ",\"message\":");
        add_json_string(&text, whole);
    }
    add(&text, "}\n");
    return text.length;
}

size_t format_file_line(const vantrel_report& report, const RunFileReport& file, const char* name,
                        std::span<char> out)
{
    return write_file_report_line(file.place, file.count, whole_message(report, name), out);
}

size_t format_file_json(const vantrel_report& report, const RunFileReport& file, const char* name,
                        std::span<char> out)
{
    Text text{out};
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "{\"kind\":\"file\",\"place\":%ld,\"count\":%ld,\"file\":", file.place,
                  file.count);
    add(&text, numbers);
    add_json_string(&text, whole_message(report, name));
    add(&text, "}\n");
    return text.length;
}

size_t format_end_json(int exit_status, int signal, std::span<char> out)
{
    Text text{out};
    char fields[64];
    if (signal != 0)
        std::snprintf(fields, sizeof fields, "\"exit_status\":%d,\"signal\":%d", exit_status, signal);
    else
        std::snprintf(fields, sizeof fields, "\"exit_status\":%d", exit_status);
    add(&text, "{\"kind\":\"end\",");
    add(&text, fields);
    add(&text, "}\n");
    return text.length;
}
