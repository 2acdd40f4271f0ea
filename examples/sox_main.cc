// SPDX-License-Identifier: MIT
// Vantrel_plugin-sox: an example plugin, for `sox -S`. Takes no arguments.
#include "sox.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-sox",
    .encoder = "sox -S",
    .usage = "",
    .interval_us = sox::INTERVAL_US,
    .parse_record = sox::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
