// SPDX-License-Identifier: MIT
// FLAC progress: flac names its input once ("track01.wav: ", "-: " for
// standard input) and prints "42% complete, ratio=0.482". Up to 1.2 it
// repeats the whole record after a carriage return; since 1.3 it overwrites
// the figure in place, with as many backspaces as the text had characters.
// A run ends with "wrote 25457422 bytes, ratio=0.481", after "Verify OK, "
// with -V; flac 1.3.0 alone prints 100 % before it. Decoding (-d) and
// testing (-t) print the same figures, "testing, 43% complete" for a test,
// and end with "done" and "ok" in place of the figure; a damaged stream
// gives "*** Got error code 0:FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC"
// for each frame lost before "x.flac: ERROR while decoding data".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace flac {


// Reads one record of flac output: the figure is the decimal number right
// before "% complete", from 0 to 100, whatever stands before it; "wrote N
// bytes", "done" and "ok" close the run; a line that starts with "ERROR" or
// "WARNING", or holds ": ERROR" or ": WARNING" after the input's name, is
// passed on, and a lost frame as a warning.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

// The input that a figure or closing record names before its first ": "
// ("b.wav: 0% complete, ...", "a.wav: wrote 3400844 bytes, ..."); flac
// names each file at its first figure, or at its closing line when it
// prints no figure, and flac 1.2 at every figure; a file it cannot open it
// names in "ERROR: can't open input file missing.wav: ...".
[[nodiscard]] std::string_view read_file(std::string_view record);

} // namespace flac
