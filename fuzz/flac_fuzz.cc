// SPDX-License-Identifier: MIT
// The FLAC plugin's chunk parser on any chunk: no crash or access out of
// bounds, and a result only when it gives a valid progress report.
#include "flac.h"
#include "plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzChunk chunk = chunk_of(data, size);
    constexpr uint32_t untouched = 0xdeadbeef;
    uint32_t percentage = untouched;
    if (parse_flac_chunk(chunk.text, &percentage) == 0) {
        check(percentage <= PERCENT_COMPLETE, "a percentage from 0 to 100");
        check_report(percentage / static_cast<double>(PERCENT_COMPLETE));
    } else {
        check(percentage == untouched, "a failed attempt leaves the percentage alone");
    }
    return 0;
}
