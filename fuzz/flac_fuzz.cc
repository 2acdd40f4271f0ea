// SPDX-License-Identifier: MIT
// The FLAC plugin on any output flac could print, cut into reads of any size.
#include "flac.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_plugin(flac::parse_record, {}, data, size);
    return 0;
}
