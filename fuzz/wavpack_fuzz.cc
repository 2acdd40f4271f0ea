// SPDX-License-Identifier: MIT
// The wavpack plugin on any output wavpack could print, cut into reads of any size.
#include "wavpack.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(wavpack::parse_record, {}, data, size);
    return 0;
}
