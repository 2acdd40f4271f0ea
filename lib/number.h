// SPDX-License-Identifier: MIT
// The number of a progress report, read without the locale.
#pragma once

#include <string_view>

// Reads a number at the start of `text` with the results that
// sscanf(text, "%lf", value) gives in the C locale, whatever locale the
// process has chosen: white space skipped, an optional sign, then a decimal
// or 0x hexadecimal number, "inf", "infinity" or "nan" in any case. Returns 0
// with `value` set, or -1, leaving it alone, where sscanf reads no number
// and where the number's text is 4 KB or longer.
[[nodiscard]] int read_number(std::string_view text, double* value);
