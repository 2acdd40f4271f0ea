// SPDX-License-Identifier: MIT
// The one line a failed call leaves for its host: which program or file,
// and what went wrong with it, in the host's buffer.
#pragma once

#include <cstddef>

// Writes "NAME: the system's message for ERRNUM" into `error` of `size`
// bytes (nothing when `error` is NULL or `size` 0), cut to fit. Keeps errno.
void set_call_error(char* error, size_t size, const char* name, int errnum);

// Writes the line `text` (printf's format with one %s for `name`) likewise.
void set_call_error_text(char* error, size_t size, const char* text, const char* name);
