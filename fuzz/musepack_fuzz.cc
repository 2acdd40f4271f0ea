// SPDX-License-Identifier: MIT
// The Musepack plugin on any output mpcenc could print, cut into reads of any size.
#include "musepack.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(musepack::parse_record, {}, data, size);
    return 0;
}
