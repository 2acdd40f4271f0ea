// SPDX-License-Identifier: MIT
// The twolame plugin on any output twolame could print, cut into reads of any size.
#include "twolame.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(twolame::parse_record, {}, data, size);
    return 0;
}
