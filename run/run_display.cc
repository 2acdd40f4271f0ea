// SPDX-License-Identifier: MIT
#include "run_display.h"

#include "progress_bar.h"
#include "report_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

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

// Every line goes out at once: a reader follows the run as it goes.
void print(FILE* stream, const char* text)
{
    std::fputs(text, stream);
    std::fflush(stream);
}

void show_on_terminal(RunDisplay* display, const vantrel_report& report, const char* message)
{
    std::array<char, OUTPUT_BYTES> text{};
    if (report.kind == VANTREL_PROGRESS) {
        format_progress_bar(report.progress, seconds_since(display->start), display->columns, text);
        display->bar_drawn = true;
    } else {
        finish_display(display);
        std::snprintf(text.data(), text.size(), "vantrel-run: %s: %s\n",
                      report.kind == VANTREL_WARNING ? "warning" : "error", message);
    }
    print(stderr, text.data());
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
    clock_gettime(CLOCK_MONOTONIC, &display.start);
    return display;
}

void show_report(RunDisplay* display, const vantrel_report& report, const char* message)
{
    if (display->bar) {
        show_on_terminal(display, report, message);
        return;
    }
    std::array<char, OUTPUT_BYTES> text{};
    if (display->json)
        format_report_json(report, message, text);
    else
        format_report_line(report, message, text);
    print(stdout, text.data());
}

void show_end(RunDisplay* display, const vantrel_run* run, const vantrel_outcome& outcome, int exit_status)
{
    finish_display(display);
    std::array<char, OUTPUT_BYTES> text{};
    if (outcome.exit_status != 0) {
        vantrel_run_encoder_lines(run, text.data(), text.size());
        print(stderr, text.data());
    }
    if (display->json) {
        format_end_json(exit_status, outcome.signal, text);
        print(stdout, text.data());
    }
}

void finish_display(RunDisplay* display)
{
    if (display->bar_drawn)
        print(stderr, "\n");
    display->bar_drawn = false;
}
