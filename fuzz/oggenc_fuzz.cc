// SPDX-License-Identifier: MIT
// The oggenc plugin on any output oggenc could print, cut into reads of any size.
#include "oggenc.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(oggenc::parse_record, {}, data, size);
    return 0;
}
