// SPDX-License-Identifier: MIT
// Vantrel_plugin-musepack: follows mpcenc's console output. Takes no
// arguments; reports a zero progress at once, before mpcenc's banner.
#include "musepack.h"

namespace {

constexpr Plugin PLUGIN{
    .program = "Vantrel_plugin-musepack",
    .encoder = "mpcenc 1.30 and mppenc 1.95",
    .usage = "",
    .interval_us = musepack::INTERVAL_US,
    .parse_record = musepack::parse_record,
    .read_arguments = nullptr,
    .start_report = "[P 0.00]\n",
    .reads_growing_record = true,
};

} // namespace

int main(int argc, char** argv)
{
    return plugin_main(PLUGIN, argc, argv);
}
