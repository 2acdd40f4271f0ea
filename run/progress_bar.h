// SPDX-License-Identifier: MIT
// The one line of progress vantrel-run draws on a terminal.
#pragma once

#include <span>

// Draws, after a carriage return, `file` when it is not empty (the file
// being encoded, "b.wav 2/3"), a bar of the terminal's width `columns`, the
// percentage, the time elapsed and an estimate of the time left:
//   "\r[##########          ]  50%  0:12 elapsed, 0:12 left"
//   "\rb.wav 2/3 [#####     ]  50%  0:12 elapsed, 0:12 left"
// The file's label takes at most a third of the line, cut at its start so
// that its place stays. Returns the length; the line never reaches the
// last column, so that the terminal does not wrap it.
size_t format_progress_bar(double progress, double elapsed_seconds, int columns, const char* file,
                           std::span<char> out);
