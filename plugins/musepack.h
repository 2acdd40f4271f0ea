// SPDX-License-Identifier: MIT
// Musepack progress: mpcenc (SV8) and mppenc (SV7) rewrite one status line
// in place about once a second, "\r 45.1   93.5 kbps 91.74x     9:00.8 ...":
// the percentage done with one decimal, the average bitrate and " kbps",
// then the speed and the times; some builds put '|' between the fields. The
// last status line of a run starts with 100.0. Errors start with "ERROR",
// painted in colour by mpcenc 1.30. Where the output exists, mpcenc asks
// "mpcenc: Output file 'o.mpc' already exists, overwrite (Y/n)? " and reads
// one key; "n" gives "No!!!" and "*** Canceled overwrite ***". mpcdec
// prints no progress, only its banner and, at its end, "2646000 samples
// decoded in 60 ms (988.43x)".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace musepack {


// Reads one record of mpcenc or mppenc output: a status line, wherever it
// stands in the record, gives its percentage when above 0 and below 100, and
// closes the run at 100, as mpcdec's "N samples decoded in" does; a line
// that starts with "ERROR" or "WARNING" or
// tells of an incorrect WAVE header is passed on, the overwrite question as
// a warning and the cancelled overwrite as an error.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace musepack
