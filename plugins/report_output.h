// SPDX-License-Identifier: MIT
// The report lines a plugin prints: "[P %f]\n" for progress, and
// "[W \"...\"]\n" or "[E \"...\"]\n" carrying an encoder's own words,
// written with the kit's one report line writer (text/report_line_writer.h).
#pragma once

#include "report_line_writer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Writes "[P %f]\n" for `fraction` into `line`; returns the line.
[[nodiscard]] std::string_view format_progress(double fraction, std::span<char, WRITTEN_LINE_BYTES> line);

// True when `text` holds a character a report keeps that is no blank:
// words made only of left-out characters and blanks are no words.
[[nodiscard]] bool has_word(std::string_view text);

// Writes "[F PLACE COUNT \"NAME\"]\n", the start of input file `place` of
// `count` (0 when unknown), into `line`; returns the line. The name goes
// as format_message() writes a message, but uncut by trimming: the
// encoder's own spelling is the name.
[[nodiscard]] std::string_view format_file_start(int64_t place, int64_t count, std::string_view name,
                                                 std::span<char, WRITTEN_LINE_BYTES> line);

// Writes the report of `kind` with `text` as its message into `line`: blanks
// around the text trimmed, a backslash before each '"', ']' and '\', what a
// terminal would act on other than a tab left out so that the report stays
// one line, and the text cut where the line would grow past
// WRITTEN_LINE_BYTES - 1. Returns the line, or an empty view when no words
// are left to report.
[[nodiscard]] std::string_view format_message(char kind, std::string_view text,
                                              std::span<char, WRITTEN_LINE_BYTES> line);

// Writes `line` whole on `fd`. Returns 0, or -1 with errno set.
[[nodiscard]] int write_line(int fd, std::string_view line);
