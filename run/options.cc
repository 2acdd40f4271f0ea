// SPDX-License-Identifier: MIT
#include "options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

constexpr long MAX_TOTAL = 1'000'000'000;
constexpr unsigned short MIN_COLUMNS = 20;

// Reads a whole positive decimal number no larger than `limit`.
[[nodiscard]] int read_count(std::string_view text, long limit, long* value)
{
    // from_chars skips no blanks and takes no plus sign. "12x" stops before the x and fails the
    // end test, "-5" parses but fails the sign test, and a number too big for long sets `error`.
    // `value` changes only on success.
    long read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size() || read <= 0 || read > limit)
        return -1;
    *value = read;
    return 0;
}

// `reason` is a format that must hold exactly one %.*s, filled by `option`; a message too long for
// the buffer is cut.
int fail(std::span<char> error, const char* reason, std::string_view option)
{
    std::snprintf(error.data(), error.size(), reason, static_cast<int>(option.size()), option.data());
    return -1;
}

// Reads the option at argv[*at] and, for one that takes it, its value.
[[nodiscard]] int read_option(std::span<char* const> argv, size_t* at, RunOptions* options, std::span<char> error)
{
    const std::string_view option(argv[*at]);
    if (option == "--json" || option == "--help" || option == "--version" || option == "--stdout") {
        // Each flag is or-ed with its old value, so a later option does not clear an earlier one.
        options->json = options->json || option == "--json";
        options->to_stdout = options->to_stdout || option == "--stdout";
        options->help = options->help || option == "--help";
        options->version = options->version || option == "--version";
        return 0;
    }
    if (option != "--plugin" && option != "--total" && option != "--columns")
        return fail(error, "unknown option %.*s", option);
    if (*at + 1 >= argv.size())
        return fail(error, "%.*s needs a value", option);
    // Moves the caller's index onto the value, so that its loop steps past it: for "--total 500
    // enc", `at` goes from 1 to 2 here, then to 3.
    const std::string_view value(argv[++*at]);
    long number = 0;
    if (option == "--plugin") {
        if (value.find_first_not_of(" \t") == std::string_view::npos)
            return fail(error, "%.*s needs a program", option);
        // Points into argv, which must outlive `options`.
        options->plugin = argv[*at];
    } else if (option == "--total") {
        if (read_count(value, MAX_TOTAL, &number) != 0)
            return fail(error, "%.*s needs a whole number of frames above 0", option);
        options->total = number;
    } else {
        // The upper limit makes the cast below lossless; 19 parses but is refused.
        if (read_count(value, 0xffff, &number) != 0 || number < MIN_COLUMNS)
            return fail(error, "%.*s needs a width of 20 to 65535", option);
        options->columns = static_cast<unsigned short>(number);
    }
    return 0;
}

} // namespace

int read_run_options(std::span<char* const> argv, RunOptions* options, std::span<char> error)
{
    *options = RunOptions{};
    for (size_t at = 1; at < argv.size(); ++at) {
        const std::string_view word(argv[at]);
        if (word == "--") {
            if (at + 1 >= argv.size())
                return fail(error, "no encoder after %.*s", word);
            options->encoder = static_cast<int>(at + 1);
            return 0;
        }
        // An empty word counts as the encoder, while a lone "-" goes on to read_option and is
        // refused as unknown.
        if (!word.starts_with('-')) {
            options->encoder = static_cast<int>(at);
            return 0;
        }
        if (read_option(argv, &at, options, error) != 0)
            return -1;
    }
    // Reached only when the words run out, so a bad option after --help still fails.
    if (options->help || options->version)
        return 0;
    return fail(error, "no encoder: the command goes after the options, or after %.*s", "--");
}
