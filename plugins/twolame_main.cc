// SPDX-License-Identifier: MIT
// Vantrel_plugin-twolame: twolame's frames done over its total, as a
// fraction, at most twice a second. Takes no arguments.
#include "twolame.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-twolame",
    .encoder = "twolame 0.4.0",
    .usage = "",
    .interval_us = twolame::INTERVAL_US,
    .parse_record = twolame::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
