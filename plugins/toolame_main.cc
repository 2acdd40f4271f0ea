// SPDX-License-Identifier: MIT
// Vantrel_plugin-toolame ANY TOTAL_FRAMES: follows TooLAME's console output.
// A bad total is reported once as an error; the input is then still read
// and dropped, so that the encoder never blocks.
#include "toolame.h"

namespace {

constexpr Plugin PLUGIN{
    .program = toolame::PROGRAM,
    .encoder = "TooLAME 0.2",
    .usage = toolame::USAGE,
    .interval_us = toolame::INTERVAL_US,
    .parse_record = toolame::parse_record,
    .read_arguments = toolame::read_arguments,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
