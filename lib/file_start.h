// SPDX-License-Identifier: MIT
// The start of a file, read whole into a caller's buffer: the plugin table
// and a WAV header are both read this way.
#pragma once

#include <sys/types.h>

#include <span>

// Reads `path`, a regular file, from its start until `buffer` is full or
// the file ends. Returns the bytes read (buffer.size() when the file may go
// on), or -1 with errno set (EINVAL for a FIFO, a device or a folder).
[[nodiscard]] ssize_t read_file_start(const char* path, std::span<char> buffer);
