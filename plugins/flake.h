// SPDX-License-Identifier: MIT
// Flake progress: flake 0.11 heads each input with its names and its length
// ("samples: 13230000 (5m0.000s)"), then rewrites one line after a carriage
// return for every block it encodes, "\rprogress:  12% | ratio: 0.492 |
// bitrate: 694.4 kbps ", and closes the file with the same line and
// "| bytes: 25942273 " added. Its errors stand alone after the banner:
// "error opening input file: missing.wav". Given several inputs, it encodes
// each in turn, each block headed by its names.
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace flake {

// Reads one record of flake output: the percentage after "progress:"; the
// line that adds "| bytes:" closes the run; flake's "error ...", "invalid
// ..." and "WARNING!" lines.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

// The input file that heads each file's block, `input file:  "a.wav"`;
// empty for any other record.
[[nodiscard]] std::string_view read_file(std::string_view record);

} // namespace flake
