// SPDX-License-Identifier: MIT
#include "options.h"

#include <string_view>

namespace {

constexpr size_t COMMANDS = 2;

} // namespace

int read_options(std::span<char* const> args, TesterOptions* options)
{
    if (args.size() < COMMANDS)
        return -1;
    *options = TesterOptions{};
    for (size_t at = 0; at + COMMANDS < args.size(); ++at) {
        const std::string_view option = args[at];
        if (option == "--pipe")
            options->report_pipe = true;
        else if (option == "--until-exit")
            options->until_exit = true;
        else
            return -1;
    }
    options->program = args[args.size() - 2];
    options->plugin = args[args.size() - 1];
    return 0;
}
