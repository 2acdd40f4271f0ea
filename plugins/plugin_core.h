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
    double fraction = 0.0;    // for RECORD_FIGURE: of the file being encoded
    std::string_view message; // for RECORD_WARNING and RECORD_ERROR: a view into the record
    int64_t total = 0;        // for RECORD_TOTAL: the parser reads it as PluginArguments::total from then on
};

// What a plugin's command line gave it, and the total an encoder announced
// before its figures (ffmpeg's input length), which the core keeps here for
// the records that follow.
struct PluginArguments {
    int64_t total = 0;  // the total the counters are divided by, where one is known (TooLAME's is given)
    int64_t inputs = 0; // the input files the encoder's command names, 0 when unknown
};

// Reads one complete record (its separators stripped) and says what it is.
// Pure: the same record and arguments always give the same reading. Its
// digits, and the characters of its plugin's spinner, decide a figure,
// never what kind of record it is: a record that differs only in those
// from one read as a figure is read as a figure or as nothing (a figure out
// of range, a counter past its total), and names no file where that one
// named none. The core reads only the last of a run of such records
// (chunk_reports.h).
using RecordParser = RecordReading (*)(std::string_view record, const PluginArguments& arguments);

// Reads the input file that one complete record (its separators stripped)
// names, as the encoder prints it: a view into the record, empty when it
// names none. The core takes a name other than the current file's, or any
// name once that file's closing line has come, as the start of the next
// file of the command. Pure, as a RecordParser.
using FileReader = std::string_view (*)(std::string_view record);

struct Plugin;

// Room for what an argument reader says is wrong with a command line.
constexpr size_t ARGUMENT_ERROR_BYTES = 256;

// Reads the command line of `plugin`. Returns 0 and fills `arguments`, or -1
// and sets `error` to why the line is bad, a view into `room`; the core
// reports that as one [E "..."] and then drains its input unreported.
using ArgumentReader = int (*)(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                               std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error);

// The argument reader of a plugin whose encoder takes several input files:
// its usage is INPUT_COUNT_USAGE, one optional argument, the number of input
// files the encoder's command names. A missing argument, 0, or the table's
// word left unfilled ("{inputs}") leave the count unknown.
constexpr std::string_view INPUT_COUNT_USAGE = "[INPUTS]";
[[nodiscard]] int read_input_count(const Plugin& plugin, int argc, char** argv, PluginArguments* arguments,
                                   std::span<char, ARGUMENT_ERROR_BYTES> room, std::string_view* error);

struct Plugin {
    std::string_view program;     // "Vantrel_plugin-flac"
    std::string_view encoder;     // "flac 1.2.1 to 1.5.0", for --help
    std::string_view usage;       // the command line after the program's name, "" when none
    useconds_t interval_us;       // the least time between two progress reports
    RecordParser parse_record;
    ArgumentReader read_arguments; // nullptr: the plugin ignores its arguments
    std::string_view start_report; // printed at once before any input, "" when none
    FileReader read_file = nullptr; // nullptr: the encoder takes one input file
    std::string_view spinner;       // the characters of the encoder's spinner, "|/-\\", "" when none
};

// Runs `plugin` on standard input until its end; answers --help and --version.
// Returns the process's exit status.
[[nodiscard]] int plugin_main(const Plugin& plugin, int argc, char** argv);
