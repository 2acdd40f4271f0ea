// SPDX-License-Identifier: MIT
#include "options.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr size_t COMMANDS = 2;
// Long enough for any CI job, short enough to count in milliseconds exactly.
constexpr long long MAX_LIMIT_SECONDS = 1'000'000'000;
// The largest total, 1,000,000,000,999 ms, is far within a long long.
constexpr long long MS_PER_SECOND = 1000;

constexpr std::string_view HELP =
    "usage: Vantrel_plugin_tester [--pipe] [--until-exit] [--limit SECONDS] "
    "\"program command with args\" \"plugin command\"\n"
    "Runs the program with its output flowing into the plugin and shows, every 0.475 s, one line of the plugin's\n"
    "output and the report it decodes to.\n"
    "  --pipe             the plugin writes its reports to a pipe, not a pseudo-terminal\n"
    "  --until-exit       end with the run, print a summary, exit 0 if the plugin followed the run right, else 2\n"
    "  --limit SECONDS    end the program and the plugin once SECONDS (30, 2.5) have passed, and exit 3\n"
    "  --help             print this help and exit\n"
    "The options come before the two commands, which are always the last two arguments.\n";

// Empty text is refused as well, so "5." and ".5" are no numbers of seconds, and neither is
// anything with a sign.
[[nodiscard]] bool all_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

int read_seconds(std::string_view text, long long* milliseconds)
{
    // Cut by hand: substr would bring in the C++ library's exceptions.
    const size_t point = std::min(text.find('.'), text.size());
    const std::string_view whole(text.data(), point);
    const bool has_point = point < text.size();
    const std::string_view decimals =
        has_point ? std::string_view(text.data() + point + 1, text.size() - point - 1) : std::string_view();
    if (!all_digits(whole) || (has_point && !all_digits(decimals)))
        return -1;
    long long seconds = 0;
    // The text is all digits by now, so the only error left is a number too large for a long long.
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    if (error != std::errc{} || seconds > MAX_LIMIT_SECONDS)
        return -1;
    long long thousandths = 0;
    // Missing decimals count as zeros and those past the third are ignored: "2.5" gives 500,
    // "1.23456" gives 234.
    for (size_t at = 0; at < 3; ++at)
        thousandths = thousandths * 10 + (at < decimals.size() ? decimals[at] - '0' : 0);
    const long long total = seconds * MS_PER_SECOND + thousandths;
    // "0.0004" comes to 0 thousandths but has a digit other than zero, so it becomes 1; "0" and
    // "0.000" are refused.
    if (total == 0 && decimals.find_first_not_of('0') != std::string_view::npos)
        *milliseconds = 1; // less than a millisecond is still a limit above 0
    else if (total == 0)
        return -1;
    else
        *milliseconds = total;
    return 0;
}

int read_options(std::span<char* const> args, TesterOptions* options)
{
    *options = TesterOptions{};
    // Tested before the count of arguments, which would refuse a lone --help.
    if (args.size() == 1 && std::string_view(args[0]) == "--help") {
        options->help = true;
        return 0;
    }
    if (args.size() < COMMANDS)
        return -1;
    // Stops short of the two commands, so with just two arguments even "--pipe" is taken as a
    // command. Adding to `at` instead of subtracting from the size keeps the unsigned sum from
    // wrapping.
    for (size_t at = 0; at + COMMANDS < args.size(); ++at) {
        const std::string_view option = args[at];
        if (option == "--help") {
            // The loop goes on, so a wrong option after --help still fails.
            options->help = true;
        } else if (option == "--pipe") {
            options->report_pipe = true;
        } else if (option == "--until-exit") {
            options->until_exit = true;
        } else if (option == "--limit" && at + 1 + COMMANDS < args.size() &&
                   read_seconds(args[at + 1], &options->limit_ms) == 0) {
            // Steps over the value, so that it is not read as an option. The bound tested above
            // keeps a command from being taken for it: in "--limit prog plugin" no value is left
            // and the arguments are refused. When --limit is repeated the last one counts.
            options->limit = args[++at];
        } else {
            return -1;
        }
    }
    options->program = args[args.size() - 2];
    options->plugin = args[args.size() - 1];
    return 0;
}

void print_help(FILE* stream)
{
    // A failed write is not reported here; main finds it through fflush and ferror.
    std::fwrite(HELP.data(), 1, HELP.size(), stream);
}
