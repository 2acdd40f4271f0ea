// SPDX-License-Identifier: MIT
#include "report_output.h"

#include "report_line_writer.h"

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

void add_json_string(Text* text, std::string_view value)
{
    add(text, "\"");
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            add(text, "\\");
            add(text, std::string_view(&c, 1));
        } else if (static_cast<unsigned char>(c) < ' ') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            add(text, escaped);
        } else {
            add(text, std::string_view(&c, 1));
        }
    }
    add(text, "\"");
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
    return write_report_line(kind_letter(report.kind), report.progress, message, out);
}

size_t format_report_json(const vantrel_report& report, const char* message, std::span<char> out)
{
    Text text{out};
    add(&text, "{\"kind\":");
    add_json_string(&text, kind_name(report.kind));
    if (report.kind == VANTREL_PROGRESS) {
        char number[32];
        std::snprintf(number, sizeof number, ",\"progress\":%f", report.progress);
        add(&text, number);
    }
    if (message[0] != '\0') {
        add(&text, ",\"message\":");
        add_json_string(&text, message);
    }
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
