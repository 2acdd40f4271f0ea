// SPDX-License-Identifier: MIT
// Vantrel_plugin-lame: lame's frames done over its total, as a fraction,
// at most twice a second. Takes no arguments.
#include "lame.h"

int main(int argc, char** argv)
{
    return plugin_main(lame::PLUGIN, argc, argv);
}
