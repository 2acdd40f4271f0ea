// SPDX-License-Identifier: MIT
// vantrel-run's command line.
#pragma once

#include <span>

struct RunOptions {
    bool json = false;             // one JSON object per report, and one at the end
    bool help = false;
    bool version = false;
    bool to_stdout = false;        // the encoder writes to our standard output; reports go to standard error
    const char* plugin = nullptr;  // "PROGRAM [ARGUMENT...]" in place of the table's
    long total = -1;               // TooLAME's total frames, or -1 to read the WAV header
    unsigned short columns = 0;    // the encoder's terminal width; 0 for the library's
    int encoder = 0;               // the index of ENCODER in argv
};

// Reads `vantrel-run [OPTIONS] [--] ENCODER [ARGS...]`: the options end at
// "--" or at the first word that does not start with '-'. Returns 0 with
// `options` filled, or -1 with a one-line reason in `error`.
[[nodiscard]] int read_run_options(std::span<char* const> argv, RunOptions* options, std::span<char> error);
