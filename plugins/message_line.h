// SPDX-License-Identifier: MIT
// The encoders' own warnings and errors: a line that starts with a word such
// as "ERROR" or "WARNING" ("ERROR: can't open input file missing.wav: ..."),
// or carries it right after the name of the input ("x.wav: WARNING: ...").
#pragma once

#include <string_view>

// Returns 0 and sets `message` to the record without the blanks around it
// when the record, so trimmed, starts with `word`, or holds ": " and `word`
// right after its first colon; `word` must end there, at a colon, a blank or
// the end. Returns -1 otherwise.
[[nodiscard]] int message_line(std::string_view record, std::string_view word, std::string_view* message);
