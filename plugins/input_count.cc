// SPDX-License-Identifier: MIT
// The count of input files, the one argument of a plugin whose encoder takes
// several: the library and vantrel-run count them on the encoder's command
// line and write the number in place of the table's {inputs}.
#include "plugin_core.h"

#include "number.h"

#include <cstdio>

namespace {

constexpr int COUNT_ARGUMENT = 1;
// The word a host that fills no word of its row passes on as it stands.
constexpr std::string_view UNFILLED_WORD = "{inputs}";
// No command line names more files than this.
constexpr double MOST_INPUTS = 1e9;

} // namespace

int read_input_count(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                     std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error)
{
    if (argc <= COUNT_ARGUMENT || argv[COUNT_ARGUMENT] == UNFILLED_WORD)
        return 0;
    const std::string_view count = argv[COUNT_ARGUMENT];
    double value = 0.0;
    const size_t used = read_number(count, WHOLE_ARGUMENT, &value);
    if (used == 0 || used != count.size() || !(value >= 0.0 && value <= MOST_INPUTS)) {
        std::snprintf(room.data(), room.size(), "input count \"%.48s\" is not a whole number; usage: %.*s %.*s",
                      argv[COUNT_ARGUMENT],
                      static_cast<int>(plugin.program.size()), plugin.program.data(),
                      static_cast<int>(plugin.usage.size()), plugin.usage.data());
        *error = room.data();
        return -1;
    }
    arguments->inputs = static_cast<int64_t>(value);
    return 0;
}
