// SPDX-License-Identifier: MIT
#include "run_display.h"

#include "checked_output.h"
#include "progress_bar.h"
#include "report_line_writer.h"
#include "report_output.h"
#include "terminal_text.h"
#include "text_part.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr int DEFAULT_COLUMNS = 80;
// Room for a whole line: a message of up to 1023 bytes grows sixfold at
// most in JSON, where each control character becomes \u00XX.
constexpr size_t OUTPUT_BYTES = 8192;

[[nodiscard]] double seconds_since(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Copies into `out` the units of `text` that a report line keeps, and its
// line ends: a plugin's message or an encoder's lines shown on a terminal
// act on it no more than in a report line. Returns the length.
size_t kept_text(std::string_view text, std::span<char> out)
{
    size_t length = 0;
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = text_part(text, at);
        const TerminalUnit unit = first_terminal_unit(rest);
        at += unit.length;
        if (!kept_in_report(unit, rest[0]) && rest[0] != '\n')
            continue;
        if (length + unit.length >= out.size())
            break;
        for (const char c : text_part(rest, 0, unit.length))
            out[length++] = c;
    }
    out[length] = '\0';
    return length;
}

// Ends the bar's line, so that what follows starts on a fresh one.
[[nodiscard]] int end_bar_line(RunDisplay* display)
{
    if (!display->bar_drawn)
        return 0;
    display->bar_drawn = false;
    return write_checked(stderr, "\n");
}

// Room in a file's label for its place and count, " 2/3", at their longest.
constexpr size_t PLACE_BYTES = 48;

// The label of a file report, "b.wav 2/3", or the name alone when the count
// is unknown; the name as a report line keeps it.
void label_file(const RunFileReport& file, const char* name, std::span<char, FILE_LABEL_BYTES> label)
{
    std::array<char, FILE_LABEL_BYTES - PLACE_BYTES> shown{};
    kept_text(name, shown);
    if (file.count > 0)
        std::snprintf(label.data(), label.size(), "%s %ld/%ld", shown.data(), file.place, file.count);
    else
        std::snprintf(label.data(), label.size(), "%s", shown.data());
}

[[nodiscard]] int show_on_terminal(RunDisplay* display, const vantrel_report& report, const RunFileReport& file,
                                   const char* message)
{
    std::array<char, OUTPUT_BYTES> text{};
    if (report.kind == VANTREL_FILE) {
        // Shown with the next progress, which follows at once.
        label_file(file, message, display->file);
        return 0;
    }
    if (report.kind == VANTREL_PROGRESS) {
        format_progress_bar(report.progress, seconds_since(display->start), display->columns, display->file.data(),
                            text);
        display->bar_drawn = true;
        return write_checked(stderr, text.data());
    }
    if (end_bar_line(display) != 0)
        return -1;
    std::array<char, WRITTEN_LINE_BYTES> shown{};
    kept_text(message, shown);
    std::snprintf(text.data(), text.size(), "vantrel-run: %s: %s\n",
                  report.kind == VANTREL_WARNING ? "warning" : "error", shown.data());
    return write_checked(stderr, text.data());
}

// Turns off the terminal's echo of control characters; only from the
// foreground, where changing the terminal stops no one.
void hold_echo(RunDisplay* display)
{
    if (tcgetpgrp(STDERR_FILENO) != getpgrp() || tcgetattr(STDERR_FILENO, &display->terminal) != 0)
        return;
    termios quiet = display->terminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    display->echo_held = tcsetattr(STDERR_FILENO, TCSANOW, &quiet) == 0;
}

} // namespace

RunDisplay open_display(bool json)
{
    RunDisplay display;
    display.json = json;
    // Reports go to a program that reads them; a person at a terminal, who
    // has both streams there, sees the bar.
    display.bar = !json && isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
    winsize size{};
    display.columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : DEFAULT_COLUMNS;
    if (display.bar)
        hold_echo(&display);
    clock_gettime(CLOCK_MONOTONIC, &display.start);
    return display;
}

int show_report(RunDisplay* display, const vantrel_run* run, const vantrel_report& report, const char* message)
{
    RunFileReport file;
    if (report.kind == VANTREL_FILE && vantrel_run_file(run, &file.place, &file.count, nullptr, 0) != 0)
        return 0; // no file report the library kept: nothing to show
    if (display->bar)
        return show_on_terminal(display, report, file, message);
    std::array<char, OUTPUT_BYTES> text{};
    if (report.kind == VANTREL_FILE && display->json)
        format_file_json(report, file, message, text);
    else if (report.kind == VANTREL_FILE)
        format_file_line(report, file, message, text);
    else if (display->json)
        format_report_json(report, message, text);
    else
        format_report_line(report, message, text);
    return write_checked(stdout, text.data());
}

int show_end(RunDisplay* display, const vantrel_run* run, const vantrel_outcome& outcome, int exit_status)
{
    if (finish_display(display) != 0)
        return -1;
    std::array<char, OUTPUT_BYTES> text{};
    if (outcome.exit_status != 0) {
        std::array<char, OUTPUT_BYTES> lines{};
        vantrel_run_encoder_lines(run, lines.data(), lines.size());
        if (write_checked(stderr, std::string_view(text.data(), kept_text(lines.data(), text))) != 0)
            return -1;
    }
    if (!display->json)
        return 0;
    format_end_json(exit_status, outcome.signal, text);
    return write_checked(stdout, text.data());
}

int show_end_by_signal(RunDisplay* display, int signal_number, int exit_status)
{
    if (finish_display(display) != 0)
        return -1;
    if (!display->json)
        return 0;
    std::array<char, OUTPUT_BYTES> text{};
    format_end_json(exit_status, signal_number, text);
    return write_checked(stdout, text.data());
}

int finish_display(RunDisplay* display)
{
    if (display->echo_held && tcsetattr(STDERR_FILENO, TCSANOW, &display->terminal) == 0)
        display->echo_held = false;
    return end_bar_line(display);
}
