// SPDX-License-Identifier: MIT
// Vantrel_plugin-wavpack: wavpack's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "wavpack.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-wavpack",
    .encoder = "wavpack 5.6.0",
    .usage = "",
    .interval_us = wavpack::INTERVAL_US,
    .parse_record = wavpack::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
