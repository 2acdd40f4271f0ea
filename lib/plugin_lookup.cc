// SPDX-License-Identifier: MIT
// The plugin table as a host reads it: the installed file, found beside the
// library, and its rows, before the rows the library holds itself.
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
    return path_beside_code(TABLE_FROM_HERE, TABLE_INSTALLED, R_OK, path, size);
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
