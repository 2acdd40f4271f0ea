// SPDX-License-Identifier: MIT
// Vantrel_plugin-oggenc: oggenc's percentage done, as a fraction, at most
// twice a second. Takes no arguments.
#include "oggenc.h"

int main(int argc, char** argv)
{
    return plugin_main(oggenc::PLUGIN, argc, argv);
}
