// SPDX-License-Identifier: MIT
// The Musepack plugin's chunk parser on any chunk and any percentage left
// by the attempts before it: no crash or access out of bounds, and a result
// only when it gives a valid progress report.
#include "musepack.h"
#include "plugin_fuzz.h"

#include <bit>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzChunk chunk = chunk_of(data, size);
    // The percentage carries over between attempts, so each input is tried
    // on the plugin's start value and on values no chunk may let through.
    for (const float before : {0.0f, 45.5f, -1.0f, PERCENT_COMPLETE * 2, std::numeric_limits<float>::quiet_NaN()}) {
        float percentage = before;
        if (parse_musepack_chunk(chunk.text, &percentage) == 0) {
            check(percentage > 0.0f && percentage <= PERCENT_COMPLETE, "a percentage above 0, at most 100");
            check_report(static_cast<double>(percentage) / PERCENT_COMPLETE);
        } else if (chunk.text.find("kbps") == std::string_view::npos) {
            check(std::bit_cast<uint32_t>(percentage) == std::bit_cast<uint32_t>(before),
                  "a chunk without kbps leaves the percentage alone");
        }
    }
    return 0;
}
