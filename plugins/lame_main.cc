// SPDX-License-Identifier: MIT
// Vantrel_plugin-lame: lame's frames done over its total, as a fraction,
// at most twice a second. Takes no arguments.
#include "lame.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-lame",
    .encoder = "lame 3.100",
    .usage = "",
    .interval_us = lame::INTERVAL_US,
    .parse_record = lame::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
