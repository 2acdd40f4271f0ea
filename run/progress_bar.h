// SPDX-License-Identifier: MIT
// The one line of progress vantrel-run draws on a terminal.
#pragma once

#include <span>

// Draws, after a carriage return, a bar of the terminal's width `columns`,
// the percentage, the time elapsed and an estimate of the time left:
//   "\r[##########          ]  50%  0:12 elapsed, 0:12 left"
// Returns the length; the line never reaches the last column, so that the
// terminal does not wrap it.
size_t format_progress_bar(double progress, double elapsed_seconds, int columns, std::span<char> out);
