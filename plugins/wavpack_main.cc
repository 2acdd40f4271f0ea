// SPDX-License-Identifier: MIT
// Vantrel_plugin-wavpack: wavpack's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "wavpack.h"

int main(int argc, char** argv)
{
    return plugin_main(wavpack::PLUGIN, argc, argv);
}
