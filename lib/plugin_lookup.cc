// SPDX-License-Identifier: MIT
// The plugin table as a host reads it: the installed file, found beside the
// library, and its rows, before the rows the library holds itself.
#include "file_start.h"
#include "plugin_table.h"
#include "text_part.h"

#include <vantrel.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// The table names a dozen encoders; a file larger than this is no table.
constexpr size_t TABLE_BYTES = 16384;

// Both set by the build: the table's path from the folder of the file that
// holds this code (the shared library, or a program linking the static
// one), and its absolute path under the configured prefix.
constexpr std::string_view TABLE_FROM_HERE = VANTREL_TABLE_FROM_HERE;
constexpr std::string_view TABLE_INSTALLED = VANTREL_TABLE_INSTALLED;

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

// Reads the whole file into `buffer`; -1 when it cannot or it is too large.
[[nodiscard]] ssize_t read_file(const char* path, std::array<char, TABLE_BYTES>* buffer)
{
    const ssize_t length = read_file_start(path, *buffer);
    if (length == static_cast<ssize_t>(buffer->size())) {
        errno = EFBIG;
        return -1;
    }
    return length;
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
    const ssize_t length = readlink("/proc/self/exe", path->data(), path->size() - 1);
    if (length < 0)
        return -1;
    (*path)[static_cast<size_t>(length)] = '\0';
#endif
    return 0;
}

// Reads the table file at `path` into `text`. Returns its length, 0 for an
// absent file when `absent_is_empty`, or -1 with errno set.
[[nodiscard]] ssize_t read_table(const char* path, bool absent_is_empty, std::array<char, TABLE_BYTES>* text)
{
    const ssize_t length = read_file(path, text);
    return length < 0 && absent_is_empty && errno == ENOENT ? 0 : length;
}

} // namespace

extern "C" int vantrel_plugin_table_path(char* path, size_t size)
{
    std::array<char, PATH_MAX> code{};
    if (code_path(&code) == 0 && code[0] == '/') {
        const std::string_view object(code.data());
        const std::string_view folder = text_part(object, 0, object.rfind('/') + 1);
        if (copy_path(folder, TABLE_FROM_HERE, path, size) != 0)
            return -1;
        if (access(path, R_OK) == 0)
            return 0;
    }
    return copy_path(TABLE_INSTALLED, "", path, size);
}

extern "C" int vantrel_plugin_find(const char* table, const char* encoder, vantrel_plugin* plugin)
{
    std::array<char, PATH_MAX> installed{};
    const bool named = table != nullptr;
    if (!named) {
        if (vantrel_plugin_table_path(installed.data(), installed.size()) != 0)
            return -1;
        table = installed.data();
    }
    std::array<char, TABLE_BYTES> text{};
    const ssize_t length = read_table(table, !named, &text);
    if (length < 0)
        return -1;
    std::string_view name(encoder);
    name.remove_prefix(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    const std::string_view rows(text.data(), static_cast<size_t>(length));
    if ((named ? find_plugin_row(rows, name, plugin) : find_listed_plugin(rows, name, plugin)) == 0)
        return 0;
    errno = ENOENT;
    return -1;
}

extern "C" int vantrel_plugin_argv(const vantrel_plugin* plugin, const char** argv, size_t size)
{
    if (plugin->word_count < 0 || static_cast<size_t>(plugin->word_count) + 1 > size) {
        errno = ERANGE;
        return -1;
    }
    const char* word = plugin->text;
    for (int i = 0; i < plugin->word_count; ++i) {
        argv[i] = word;
        word += std::strlen(word) + 1;
    }
    argv[plugin->word_count] = nullptr;
    return 0;
}
