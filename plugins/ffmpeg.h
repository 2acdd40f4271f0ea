// SPDX-License-Identifier: MIT
// ffmpeg progress: ffmpeg 5.1 prints the length of each input in its banner,
// "  Duration: 00:05:00.00, start: ...", and then about twice a second a
// stats line, "size=  256kB time=00:00:25.28 bitrate= 82.9kbits/s
// speed=50.6x" and four blanks after a carriage return: the time written so
// far. That Duration is the only total it prints, so the figure is the time
// over the longest input's Duration, and an input of unknown length
// ("Duration: N/A", a pipe) gives no figure. With -progress it also writes
// blocks of "key=value" lines ("out_time=00:00:22.337596", ...,
// "progress=continue"), the last "progress=end". The run ends with a summary,
// "video:0kB audio:4698kB ... muxing overhead: 1.091908%". ffmpeg paints
// its messages by their level, on a terminal only, so they are known here by
// their words: "NAME: No such file or directory", "Conversion failed!".
#pragma once

#include "plugin_core.h"

#include <string_view>

namespace ffmpeg {

// Reads one record of ffmpeg output: a "Duration:" longer than the total so
// far announces it as the total (in microseconds); the stats line's "time="
// and the -progress block's "out_time=" over the total give the figure; the
// summary and "progress=end" close the run; ffmpeg's errors as its words
// show them.
[[nodiscard]] RecordReading parse_record(std::string_view record, const PluginArguments& arguments);

} // namespace ffmpeg
