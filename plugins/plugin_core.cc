// SPDX-License-Identifier: MIT
#include "plugin_core.h"

#include "read_loop.h"
#include "report_output.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view HELP_OPTION = "--help";
constexpr std::string_view VERSION_OPTION = "--version";
constexpr useconds_t US_PER_MS = 1000;

// What a plugin whose encoder takes several input files adds to its help.
constexpr std::string_view SEVERAL_FILES_HELP =
    "[F place count \"name\"] at the start of each input file, and with several\n"
    "files progress of the whole command, [P 1.000000] once the last is done.\n"
    "INPUTS, the number of input files, gives the count; 0 or none: unknown.\n";

[[nodiscard]] int print_help(const Plugin& plugin)
{
    const std::string_view several = plugin.read_file != nullptr ? SEVERAL_FILES_HELP : "";
    // Each text goes out as a length and a pointer, since a string_view need not end in a NUL, so
    // the arguments must keep the order of the format's fields. The interval is divided down to
    // whole milliseconds: 500000 us prints as 500.
    const int written = std::printf(
        "usage: %.*s%s%.*s\n"
        "Reads the console output of %.*s on standard input and prints report\n"
        "lines on standard output: [P fraction] for the newest progress at most\n"
        "every %u ms, [P 1.000000] for the encoder's closing line, and\n"
        "[W \"...\"] or [E \"...\"] with the encoder's own warnings and errors: each\n"
        "by the next progress report at the latest, at once when the encoder ends.\n"
        "%.*s"
        "Ends with status 0 at the end of its input.\n",
        static_cast<int>(plugin.program.size()), plugin.program.data(), plugin.usage.empty() ? "" : " ",
        static_cast<int>(plugin.usage.size()), plugin.usage.data(), static_cast<int>(plugin.encoder.size()),
        plugin.encoder.data(), static_cast<unsigned>(plugin.interval_us / US_PER_MS), static_cast<int>(several.size()),
        several.data());
    // printf may only fill stdio's buffer, so a closed or full output can first show at the flush;
    // either failure gives status 1.
    return written > 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

[[nodiscard]] int print_version(const Plugin& plugin)
{
    const int written = std::printf("%.*s %s\n", static_cast<int>(plugin.program.size()), plugin.program.data(),
                                    VANTREL_VERSION);
    return written > 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// The start report goes out as one line, whether its text ends in a newline or not.
[[nodiscard]] int print_start_report(std::string_view report)
{
    if (write_line(STDOUT_FILENO, report) != 0)
        return -1;
    // A text without a closing newline gets it in a second write, whose result then decides the
    // outcome.
    return report.ends_with('\n') ? 0 : write_line(STDOUT_FILENO, "\n");
}

} // namespace

// The options are looked for in the first argument alone, ahead of the plugin's own argument
// reader, so they work even where that reader would refuse them.
int plugin_main(const Plugin& plugin, int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == HELP_OPTION)
        return print_help(plugin);
    if (first == VERSION_OPTION)
        return print_version(plugin);
    PluginArguments arguments;
    // `error` may be a view into this buffer, so it has to live until the message is formatted.
    std::array<char, ARGUMENT_ERROR_BYTES> room{};
    std::string_view error;
    if (plugin.read_arguments != nullptr && plugin.read_arguments(plugin, argc, argv, &arguments, room, &error) != 0) {
        std::array<char, WRITTEN_LINE_BYTES> line{};
        if (write_line(STDOUT_FILENO, format_message(REPORT_ERROR, error, line)) != 0)
            return 1;
        // A bad command line still drains the input, so that the encoder never blocks on a full
        // pipe; the status is then the drain's, 0 at the end of input.
        return follow_input(STDIN_FILENO, plugin, arguments, false);
    }
    // Printed before the first read, which may wait long for the encoder.
    if (!plugin.start_report.empty() && print_start_report(plugin.start_report) != 0)
        return 1;
    return follow_input(STDIN_FILENO, plugin, arguments, true);
}
