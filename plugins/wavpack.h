// SPDX-License-Identifier: MIT
// wavpack progress: wavpack 5.6.0 prints "creating OUT,   4% done..." and,
// at each whole percent, 12 backspaces and the next "  9% done..."; it ends
// with "\rcreated OUT in 1.27 secs (lossless, 43.53%)" padded with blanks.
// Its messages take the same "\r" and padding, and end with '!'. wvunpack
// prints "restoring OUT,   0% done..." in the same way and ends with
// "\rrestored OUT in 0.18 secs (lossless, 51.15%)".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace wavpack {


// The percentage before "% done"; "created OUT in ... secs" and "restored
// OUT in ... secs" close the run;
// wavpack's "...!" errors and "warning: " lines, their padding trimmed.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

// The input in the record "a.wav:" that heads each file when wavpack is
// given several (one alone it does not name).
[[nodiscard]] std::string_view read_file(std::string_view record);

} // namespace wavpack
