// SPDX-License-Identifier: MIT
// The plugin core: what every encoder plugin shares. An encoder's console
// output is cut into records, the text between two of '\r', '\n' and '\b';
// a plugin is a pure parser of one record plus a row of the registry that
// names it, and the core does the reading, the choice of what to report and
// the printing. The core shows a parser the record still growing at the end
// of what has arrived, too, and takes a figure from it, so that a report
// need not wait for the encoder's next update to end the record: a parser
// reads a figure only once the text that ends it has arrived ("% complete",
// " kbps", "]").
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What one complete record of an encoder's output says.
enum RecordKind : int {
    RECORD_NOTHING = 0, // banner, blanks, or anything else that is no figure
    RECORD_FIGURE,      // a progress figure: `fraction` from 0 to 1
    RECORD_CLOSING,     // the encoder's closing line: the run is complete (1.0)
    RECORD_WARNING,     // the encoder's own warning: `message` holds its text
    RECORD_ERROR,       // the encoder's own error: `message` holds its text
    RECORD_TOTAL,       // the encoder announces the total its figures count to: `total`
};

struct RecordReading {
    RecordKind kind = RECORD_NOTHING;
    double fraction = 0.0;    // for RECORD_FIGURE
    std::string_view message; // for RECORD_WARNING and RECORD_ERROR: a view into the record
    int64_t total = 0;        // for RECORD_TOTAL: the parser reads it as PluginArguments::total from then on
};

// What a plugin's command line gave it (only TooLAME's plugin takes a
// value), and the total an encoder announced before its figures (ffmpeg's
// input length), which the core keeps here for the records that follow.
struct PluginArguments {
    int64_t total = 0; // the total the counters are divided by, where one is known
};

// Reads one complete record (its separators stripped) and says what it is.
// Pure: the same record and arguments always give the same reading.
using RecordParser = RecordReading (*)(std::string_view record, const PluginArguments& arguments);

struct Plugin;

// Room for what an argument reader says is wrong with a command line.
constexpr size_t ARGUMENT_ERROR_BYTES = 256;

// Reads the command line of `plugin`. Returns 0 and fills `arguments`, or -1
// and sets `error` to why the line is bad, a view into `room`; the core
// reports that as one [E "..."] and then drains its input unreported.
using ArgumentReader = int (*)(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                               std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error);

struct Plugin {
    std::string_view program;     // "Vantrel_plugin-flac"
    std::string_view encoder;     // "flac 1.2.1 to 1.5.0", for --help
    std::string_view usage;       // the command line after the program's name, "" when none
    useconds_t interval_us;       // the least time between two progress reports
    RecordParser parse_record;
    ArgumentReader read_arguments; // nullptr: the plugin ignores its arguments
    std::string_view start_report; // printed at once before any input, "" when none
};

// Runs `plugin` on standard input until its end; answers --help and --version.
// Returns the process's exit status.
[[nodiscard]] int plugin_main(const Plugin& plugin, int argc, char** argv);
