// SPDX-License-Identifier: MIT
// The plugin table as a host reads it: the installed file, found beside the
// library, and its rows, before the rows the library holds itself; a row's
// plugin found beside the table that names it.
#include "code_place.h"
#include "file_start.h"
#include "plugin_table.h"
#include "run_error.h"
#include "text_part.h"

#include <vantrel.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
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
// The kit's programs, the plugins among them, from the table's folder
// (bin/ from share/vantrel/), set by the build.
constexpr std::string_view PROGRAMS_FROM_TABLE = VANTREL_PROGRAMS_FROM_TABLE;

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

// The folder of the kit's programs for the table at `table`: its folder
// with PROGRAMS_FROM_TABLE applied, each "../" taking off one name.
[[nodiscard]] int programs_folder(std::string_view table, std::array<char, PATH_MAX>* folder)
{
    std::string_view base = text_part(table, 0, table.rfind('/') == std::string_view::npos ? 0 : table.rfind('/'));
    std::string_view rest = PROGRAMS_FROM_TABLE;
    while (rest.substr(0, 3) == "../" && base.rfind('/') != std::string_view::npos) {
        base = text_part(base, 0, base.rfind('/'));
        rest.remove_prefix(3);
    }
    const int length = std::snprintf(folder->data(), folder->size(), "%.*s/%.*s", static_cast<int>(base.size()),
                                     base.data(), static_cast<int>(rest.size()), rest.data());
    return length > 0 && static_cast<size_t>(length) < folder->size() ? 0 : -1;
}

// A plugin named without a folder is the kit's program beside the table
// when one is there, so that a host whose PATH lacks the kit's programs
// runs it; else it is looked up on PATH when the run starts.
void place_plugin(std::string_view table, vantrel_plugin* plugin)
{
    const std::string_view program(plugin->text);
    std::array<char, PATH_MAX> folder{};
    if (program.find('/') != std::string_view::npos || programs_folder(table, &folder) != 0)
        return;
    std::array<char, PATH_MAX> path{};
    const int length = std::snprintf(path.data(), path.size(), "%s%s%.*s", folder.data(),
                                     folder[std::strlen(folder.data()) - 1] == '/' ? "" : "/",
                                     static_cast<int>(program.size()), program.data());
    if (length <= 0 || static_cast<size_t>(length) >= path.size() || access(path.data(), X_OK) != 0)
        return;
    // The row's other words move up behind the longer first one.
    const size_t rest_at = program.size() + 1;
    size_t rest_size = 0;
    for (int word = 1; word < plugin->word_count; ++word)
        rest_size += std::strlen(plugin->text + rest_at + rest_size) + 1;
    const auto path_size = static_cast<size_t>(length) + 1;
    if (path_size + rest_size > sizeof plugin->text)
        return;
    std::memmove(plugin->text + path_size, plugin->text + rest_at, rest_size);
    std::memcpy(plugin->text, path.data(), path_size);
}

} // namespace

extern "C" int vantrel_plugin_table_path(char* path, size_t size)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return path_beside_code(TABLE_FROM_HERE, TABLE_INSTALLED, R_OK, path, size);
}

extern "C" int vantrel_plugin_lookup(const char* table, const char* encoder, vantrel_plugin* plugin, char* error,
                                     size_t error_size)
{
    if (encoder == nullptr || plugin == nullptr) {
        set_call_error(error, error_size, "vantrel_plugin_lookup", EINVAL);
        errno = EINVAL;
        return -1;
    }
    std::array<char, PATH_MAX> installed{};
    const bool named = table != nullptr;
    if (!named) {
        if (vantrel_plugin_table_path(installed.data(), installed.size()) != 0) {
            set_call_error(error, error_size, "the plugin table's path", errno);
            return -1;
        }
        table = installed.data();
    }
    std::array<char, TABLE_BYTES> text{};
    const ssize_t length = read_table(table, !named, &text);
    if (length < 0) {
        set_call_error(error, error_size, table, errno);
        return -1;
    }
    std::string_view name(encoder);
    name.remove_prefix(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    const std::string_view rows(text.data(), static_cast<size_t>(length));
    if ((named ? find_plugin_row(rows, name, plugin) : find_listed_plugin(rows, name, plugin)) == 0) {
        place_plugin(table, plugin);
        return 0;
    }
    if (error != nullptr && error_size > 0)
        std::snprintf(error, error_size, "no plugin follows %.*s in %s%s", static_cast<int>(name.size()), name.data(),
                      table, named ? "" : " nor among the kit's own");
    errno = ENOENT;
    return -1;
}

extern "C" int vantrel_plugin_find(const char* table, const char* encoder, vantrel_plugin* plugin)
{
    return vantrel_plugin_lookup(table, encoder, plugin, nullptr, 0);
}

extern "C" int vantrel_plugin_from_command(const char* command, vantrel_plugin* plugin)
{
    if (command == nullptr || plugin == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const std::string_view text(command);
    if (split_plugin_words(text, plugin) != 0) {
        // No word at all is a wrong command; words that do not fit, too many.
        errno = text.find_first_not_of(" \t\r") == std::string_view::npos ? EINVAL : ERANGE;
        return -1;
    }
    return 0;
}

extern "C" int vantrel_plugin_argv(const vantrel_plugin* plugin, const char** argv, size_t size)
{
    if (plugin == nullptr || argv == nullptr) {
        errno = EINVAL;
        return -1;
    }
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
