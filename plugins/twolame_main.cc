// SPDX-License-Identifier: MIT
// Vantrel_plugin-twolame: twolame's frames done over its total, as a
// fraction, at most twice a second. Takes no arguments.
#include "twolame.h"

int main(int argc, char** argv)
{
    return plugin_main(twolame::PLUGIN, argc, argv);
}
