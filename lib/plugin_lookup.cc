// SPDX-License-Identifier: MIT
// The plugin table as a host reads it: the installed file, found beside the
// library, and its rows.
#include "code_place.h"
#include "file_start.h"
#include "plugin_table.h"
#include "text_part.h"

#include <vantrel.h>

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

} // namespace

extern "C" int vantrel_plugin_table_path(char* path, size_t size)
{
    return path_beside_code(TABLE_FROM_HERE, TABLE_INSTALLED, R_OK, path, size);
}

extern "C" int vantrel_plugin_find(const char* table, const char* encoder, vantrel_plugin* plugin)
{
    std::array<char, PATH_MAX> installed{};
    if (table == nullptr) {
        if (vantrel_plugin_table_path(installed.data(), installed.size()) != 0)
            return -1;
        table = installed.data();
    }
    std::array<char, TABLE_BYTES> text{};
    const ssize_t length = read_file(table, &text);
    if (length < 0)
        return -1;
    std::string_view name(encoder);
    name.remove_prefix(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    if (find_plugin_row(std::string_view(text.data(), static_cast<size_t>(length)), name, plugin) != 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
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
