// SPDX-License-Identifier: MIT
// Vantrel_plugin-flac: follows flac's console output. Takes no arguments.
#include "flac.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-flac",
    .encoder = "flac 1.2.1 to 1.5.0",
    .usage = "",
    .interval_us = flac::INTERVAL_US,
    .parse_record = flac::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
