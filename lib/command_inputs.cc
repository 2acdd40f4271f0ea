// SPDX-License-Identifier: MIT
#include "command_inputs.h"

// Made by the build from the registry files: BUILT_IN_INPUTS, the options
// that take a value of each encoder program whose plugin counts its inputs.
#include "built_in_inputs.h"

namespace {

constexpr std::string_view OPTIONS_END = "--";
constexpr std::string_view STANDARD_INPUT = "-";

[[nodiscard]] bool takes_value(std::string_view option, std::string_view value_options)
{
    while (!value_options.empty()) {
        const size_t start = value_options.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return false;
        value_options.remove_prefix(start);
        const size_t end = value_options.find(' ');
        if (value_options.substr(0, end) == option)
            return true;
        value_options.remove_prefix(end == std::string_view::npos ? value_options.size() : end);
    }
    return false;
}

// True when the option `argument` ("--tag", "-fo") takes the argument after
// it as its value.
[[nodiscard]] bool takes_next(std::string_view argument, std::string_view value_options)
{
    if (argument.starts_with(OPTIONS_END))
        return argument.find('=') == std::string_view::npos && takes_value(argument, value_options);
    for (size_t at = 1; at < argument.size(); ++at) {
        const char option[] = {'-', argument[at]};
        if (takes_value(std::string_view(option, sizeof option), value_options))
            return at + 1 == argument.size(); // the rest of the cluster is its value
    }
    return false;
}

} // namespace

long count_command_inputs(const char* const* encoder_argv, std::string_view value_options)
{
    long inputs = 0;
    bool options_ended = false;
    for (size_t at = 1; encoder_argv[0] != nullptr && encoder_argv[at] != nullptr; ++at) {
        const std::string_view argument = encoder_argv[at];
        if (options_ended || argument == STANDARD_INPUT || !argument.starts_with('-')) {
            ++inputs;
        } else if (argument == OPTIONS_END) {
            options_ended = true;
        } else if (takes_next(argument, value_options) && encoder_argv[at + 1] != nullptr) {
            ++at;
        }
    }
    return inputs;
}

int encoder_value_options(std::string_view program, std::string_view* value_options)
{
    const size_t slash = program.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    for (const EncoderInputs& encoder : BUILT_IN_INPUTS) {
        if (encoder.program == name) {
            *value_options = encoder.value_options;
            return 0;
        }
    }
    return -1;
}
