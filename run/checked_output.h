// SPDX-License-Identifier: MIT
// vantrel-run's own output, every write checked: a report that could not
// be written must not end in status 0.
#pragma once

#include <cstdio>
#include <string_view>

// Puts /dev/null, opened for reading only, on whichever of descriptors 0 to
// 2 is closed, before anything else can take its number: a write to a
// closed standard output then fails as it should, instead of landing in a
// descriptor opened later.
void hold_standard_descriptors();

// Writes `text` to `stream` and flushes it, so that a reader follows the
// run as it goes. Returns 0, or -1 after saying "vantrel-run: write
// error: ..." on standard error.
[[nodiscard]] int write_checked(FILE* stream, std::string_view text);

// Closes standard output, where a write held back by the system may fail
// last. Returns 0, or -1 after saying so on standard error.
[[nodiscard]] int close_standard_output();
