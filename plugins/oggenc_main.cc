// SPDX-License-Identifier: MIT
// Vantrel_plugin-oggenc: oggenc's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "oggenc.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-oggenc",
    .encoder = "oggenc from vorbis-tools 1.4.2",
    .usage = "",
    .interval_us = oggenc::INTERVAL_US,
    .parse_record = oggenc::parse_record,
    .read_arguments = nullptr,
    .start_report = "",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
