// SPDX-License-Identifier: MIT
#include "code_place.h"

#include "text_part.h"

#include <vantrel.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Joins the parts as they are, so `folder` must bring its own slash. One byte is kept for the
// ending NUL: a size of 10 holds 9 characters.
[[nodiscard]] int copy_path(std::string_view folder, std::string_view rest, char* path, size_t size)
{
    if (folder.size() + rest.size() + 1 > size) {
        errno = ERANGE;
        return -1;
    }
    std::memcpy(path, folder.data(), folder.size());
    std::memcpy(path + folder.size(), rest.data(), rest.size());
    path[folder.size() + rest.size()] = '\0';
    return 0;
}

// The path of the file that holds this code: the shared library, or the
// program that linked the static one.
[[nodiscard]] int code_path(std::array<char, PATH_MAX>* path)
{
#if VANTREL_IN_SHARED_LIBRARY
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&vantrel_plugin_table_path), &info) == 0 ||
        info.dli_fname == nullptr || std::strlen(info.dli_fname) >= path->size())
        return -1;
    std::strcpy(path->data(), info.dli_fname);
#else
    // readlink() writes no NUL; the byte held back leaves room for it.
    const ssize_t length = readlink("/proc/self/exe", path->data(), path->size() - 1);
    if (length < 0)
        return -1;
    (*path)[static_cast<size_t>(length)] = '\0';
#endif
    return 0;
}

} // namespace

int path_beside_code(std::string_view from_here, std::string_view installed, int access_mode, char* path,
                     size_t size)
{
    std::array<char, PATH_MAX> code{};
    // A relative path would depend on the current folder, so it leads to `installed` instead.
    if (code_path(&code) == 0 && code[0] == '/') {
        const std::string_view object(code.data());
        // The slash stays in: "/opt/lib/a.so" has its last one at 8, so the folder is the first 9
        // characters, "/opt/lib/".
        const std::string_view folder = text_part(object, 0, object.rfind('/') + 1);
        if (copy_path(folder, from_here, path, size) != 0)
            return -1;
        if (access(path, access_mode) == 0)
            return 0;
    }
    // Overwrites the path tried above. Nothing checks that this one exists, so the caller has to.
    return copy_path(installed, "", path, size);
}
