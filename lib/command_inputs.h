// SPDX-License-Identifier: MIT
// How many input files an encoder's command line names, for a row's {inputs}.
#pragma once

#include <string_view>

// Counts the inputs among the arguments of `encoder_argv` (NULL-terminated)
// after the program: every argument that is no option nor the value of one,
// "-" (standard input) included, and every argument after "--". The options
// in `value_options`, parted by blanks ("-o --output-name"), take the next
// argument as their value unless they hold it: "--tag=X", "-oout.flac", and
// a short option that ends a cluster of them ("-fo out.flac") takes the next.
[[nodiscard]] long count_command_inputs(const char* const* encoder_argv, std::string_view value_options);

// The options that take a value of the encoder that `program` (a name or a
// path: its last component counts) runs, as the plugin registry gives them.
// Returns 0 and sets `value_options`, or -1 when the library knows no such
// encoder.
[[nodiscard]] int encoder_value_options(std::string_view program, std::string_view* value_options);
