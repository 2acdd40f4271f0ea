// SPDX-License-Identifier: MIT
// The opusenc plugin on any output opusenc could print, cut into reads of any size.
#include "opusenc.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(opusenc::parse_record, {}, data, size);
    return 0;
}
