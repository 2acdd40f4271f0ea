// SPDX-License-Identifier: MIT
// Whether an encoder's command line sends its encoded data to standard
// output, which vantrel-run passes through only when told to (--stdout).
#pragma once

#include <span>

// The first of the encoder's arguments that asks for standard output as
// the encoders of the plugin table spell it ("-" for a file, "-c",
// "--stdout"), or nullptr. A "-" read as standard input counts too: a
// command that names it is refused rather than guessed at. Only an encoder
// that `table` (NULL for the installed one) has a row for is judged: the
// words of other programs (sh -c) mean other things.
[[nodiscard]] const char* stdout_word(const char* table, std::span<char* const> encoder_argv);
