// SPDX-License-Identifier: MIT
// Files the kit installs beside its code: found from the folder of the file
// that holds this code (the shared library, or a program that linked the
// static one), so that an install under any prefix, and the build tree,
// which mirrors the installed layout, find their own.
#pragma once

#include <cstddef>
#include <string_view>

// Writes into `path` the file at `from_here` relative to the folder of the
// code, when it is there and allows `access_mode` (as access(2) takes it);
// else `installed`, the path under the configured prefix. Returns 0, or -1
// with errno ERANGE when it does not fit.
[[nodiscard]] int path_beside_code(std::string_view from_here, std::string_view installed, int access_mode,
                                   char* path, size_t size);
