// SPDX-License-Identifier: MIT
// oggenc progress: oggenc 1.4.2 rewrites "\r\t[ 19.0%] [ 0m00s remaining] | "
// (a spinner last) many times a second, and ends a file with
// "Done encoding file \"NAME\"". Where it cannot know the length (raw
// standard input) it prints "\r\tEncoding [ 0m00s so far] | " instead.
// Its figure takes the locale's decimal mark, "[  4,8%]" under de_DE, and
// its words the locale's language where vorbis-tools has a catalogue for it:
// under fr_FR the closing line is "Fin de l'encodage du fichier « NAME »".
// A failed write gives "Failed writing data to output stream" and then the
// closing line as usual, over the cut file. oggdec prints the same figures,
// "\r\t[  4.0%]" alone, and no closing line: its last figure is 100.0.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace oggenc {


// The bracketed percentage, with a decimal point or comma; "Done encoding"
// closes the run; oggenc's "ERROR: ", "BUG: " and "WARNING: " lines and their
// kin, in English and in French.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

// The input in oggenc's "Encoding \"a.wav\" to ", which heads each file
// ("Encoding standard input to " names none), or in its error
// "ERROR: Cannot open input file \"missing.wav\": ...".
[[nodiscard]] std::string_view read_file(std::string_view record);

} // namespace oggenc
