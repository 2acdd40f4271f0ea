// SPDX-License-Identifier: MIT
// What vantrel-run prints of a report on a pipe: the report line again, or
// a JSON object.
#pragma once

#include <vantrel.h>

#include <span>

// A valid report as a report line ending in '\n', written as the plugins
// write theirs: its message escaped so that it reads back the same, and
// what a terminal would act on left out. Returns the length (cut to fit
// `out`, at a whole character of the message).
size_t format_report_line(const vantrel_report& report, const char* message, std::span<char> out);

// A valid report as one JSON object on a line:
//   {"kind":"progress","progress":0.420000}
//   {"kind":"warning","message":"..."}   and "error" likewise.
size_t format_report_json(const vantrel_report& report, const char* message, std::span<char> out);

// The numbers of a file report, which the report itself does not carry.
struct RunFileReport {
    long place = 0;
    long count = 0; // 0 when unknown
};

// A file report named `name` as a report line, "[F 2 3 \"b.wav\"]\n", its
// name written as format_report_line() writes a message.
size_t format_file_line(const vantrel_report& report, const RunFileReport& file, const char* name,
                        std::span<char> out);

// A file report as one JSON object on a line:
//   {"kind":"file","place":2,"count":3,"file":"b.wav"}
size_t format_file_json(const vantrel_report& report, const RunFileReport& file, const char* name,
                        std::span<char> out);

// The object that ends the output: the encoder's exit status, or the
// signal that ended it and the status a shell gives for that.
//   {"kind":"end","exit_status":0}
//   {"kind":"end","exit_status":143,"signal":15}
size_t format_end_json(int exit_status, int signal, std::span<char> out);
