// SPDX-License-Identifier: MIT
// The lame plugin on any output lame could print, cut into reads of any size.
#include "lame.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(lame::parse_record, {}, data, size);
    return 0;
}
