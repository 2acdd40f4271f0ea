// SPDX-License-Identifier: MIT
// Vantrel_plugin-opusenc: opusenc's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "opusenc.h"

int main(int argc, char** argv)
{
    return plugin_main(opusenc::PLUGIN, argc, argv);
}
