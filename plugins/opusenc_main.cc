// SPDX-License-Identifier: MIT
// Vantrel_plugin-opusenc: opusenc's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "opusenc.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-opusenc",
    .encoder = "opusenc from opus-tools 0.2",
    .usage = "",
    .interval_us = opusenc::INTERVAL_US,
    .parse_record = opusenc::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
