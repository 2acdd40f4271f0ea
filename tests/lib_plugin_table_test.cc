// SPDX-License-Identifier: MIT
#include "plugin_table.h"
#include "registry.h"
#include "temp_folder.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words_of(const vantrel_plugin& plugin)
{
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
    EXPECT_EQ(vantrel_plugin_argv(&plugin, argv.data(), argv.size()), 0);
    std::vector<std::string> words;
    for (size_t i = 0; argv[i] != nullptr; ++i)
        words.emplace_back(argv[i]);
    return words;
}

// The words of `text`, parted by blanks.
std::vector<std::string> words_of_text(std::string_view text)
{
    std::vector<std::string> words;
    for (std::string_view word = take_word(&text); !word.empty(); word = take_word(&text))
        words.emplace_back(word);
    return words;
}

struct RowCase {
    const char* line;
    int result;
    double interval;
    std::vector<std::string> words;
};

const RowCase ROW_CASES[] = {
    {"flac 0.5 Vantrel_plugin-flac", 1, 0.5, {"Vantrel_plugin-flac"}},
    {"  flac\t1   plugin  a  {total}\r", 1, 1.0, {"plugin", "a", "{total}"}},
    {"flacx 0.5 Vantrel_plugin-flac", 0, 0, {}},
    {"# flac 0.5 commented", 0, 0, {}},
    {"", 0, 0, {}},
    {"flac", -1, 0, {}},
    {"flac 0.5", -1, 0, {}},
    {"flac 0,5 plugin", -1, 0, {}},
    {"flac 0.5s plugin", -1, 0, {}},
    {"flac 0 plugin", -1, 0, {}},
    {"flac nan plugin", -1, 0, {}},
    {"flac 0.5 a b c d e f g h i j k l m n o", 1, 0.5, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}},
    {"flac 0.5 a b c d e f g h i j k l m n o p", -1, 0, {}},
};

TEST(PluginTable, RowsReadAsWritten)
{
    for (const RowCase& c : ROW_CASES) {
        vantrel_plugin plugin{};
        EXPECT_EQ(read_plugin_row(c.line, "flac", &plugin), c.result) << c.line;
        if (c.result == 1) {
            EXPECT_EQ(plugin.interval, c.interval) << c.line;
            EXPECT_EQ(words_of(plugin), c.words) << c.line;
        }
    }
}

TEST(PluginTable, TooLongARowIsRefused)
{
    vantrel_plugin plugin{};
    const std::string row = "flac 0.5 " + std::string(VANTREL_PLUGIN_TEXT, 'a');
    EXPECT_EQ(read_plugin_row(row, "flac", &plugin), -1);
}

TEST(PluginTable, ArgvNeedsRoomForItsEnd)
{
    vantrel_plugin plugin{};
    ASSERT_EQ(read_plugin_row("flac 0.5 one two", "flac", &plugin), 1);
    std::array<const char*, 2> argv{};
    errno = 0;
    EXPECT_EQ(vantrel_plugin_argv(&plugin, argv.data(), argv.size()), -1);
    EXPECT_EQ(errno, ERANGE);
}

// A table a host names itself is read whole, or refused when it is no table.
TEST(PluginTable, NamedTableIsReadWholeOrRefused)
{
    const TempFolder folder;
    const std::string small = folder.file("small");
    const std::string huge = folder.file("huge");
    std::ofstream(small) << "# mine\nflac 0.25 my-flac-plugin\n";
    // Over the limit a table may have, with its only row at the end.
    std::ofstream(huge) << std::string(20000, '#') << "\nflac 0.25 my-flac-plugin\n";
    vantrel_plugin plugin{};
    ASSERT_EQ(vantrel_plugin_find(small.c_str(), "/usr/bin/flac", &plugin), 0);
    EXPECT_EQ(plugin.interval, 0.25);
    EXPECT_EQ(words_of(plugin), std::vector<std::string>{"my-flac-plugin"});
    errno = 0;
    EXPECT_EQ(vantrel_plugin_find(huge.c_str(), "flac", &plugin), -1);
    EXPECT_EQ(errno, EFBIG);
    errno = 0;
    EXPECT_EQ(vantrel_plugin_find(folder.file("missing").c_str(), "flac", &plugin), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The installed table's rows come before the library's own: a row there
// changes or adds one, and the library's rows serve without the file.
TEST(PluginTable, InstalledRowsComeBeforeTheLibrarysOwn)
{
    vantrel_plugin plugin{};
    ASSERT_EQ(find_listed_plugin("flac 2 my-flac-plugin --fast\n", "flac", &plugin), 0);
    EXPECT_EQ(words_of(plugin), (std::vector<std::string>{"my-flac-plugin", "--fast"}));
    EXPECT_EQ(plugin.interval, 2.0);
    ASSERT_EQ(find_listed_plugin("flac 2 my-flac-plugin\n", "sox", &plugin), -1);
    ASSERT_EQ(find_listed_plugin("sox 0.5 Vantrel_plugin-sox\n", "sox", &plugin), 0);
    EXPECT_EQ(words_of(plugin), std::vector<std::string>{"Vantrel_plugin-sox"});
    ASSERT_EQ(find_listed_plugin("", "flac", &plugin), 0);
    EXPECT_EQ(words_of(plugin), std::vector<std::string>{"Vantrel_plugin-flac"});
    EXPECT_EQ(plugin.interval, 0.5);
}

// The table the build installs, found the way a host finds it: a row for
// every encoder program of every plugin in the registry, a path given too.
TEST(PluginTable, InstalledTableNamesEveryEncoder)
{
    for (const RegistryRow& row : registry_rows()) {
        const std::vector<std::string> arguments = words_of_text(row.table_arguments);
        for (std::string encoder : words_of_text(row.programs)) {
            SCOPED_TRACE(encoder);
            for (const std::string& asked : {encoder, "/usr/bin/" + encoder}) {
                vantrel_plugin plugin{};
                ASSERT_EQ(vantrel_plugin_find(nullptr, asked.c_str(), &plugin), 0) << asked;
                std::vector<std::string> expected = {std::string(row.plugin.program)};
                expected.insert(expected.end(), arguments.begin(), arguments.end());
                EXPECT_EQ(words_of(plugin), expected);
                EXPECT_EQ(plugin.interval, static_cast<double>(row.plugin.interval_us) / 1e6);
            }
        }
    }
    vantrel_plugin none{};
    errno = 0;
    EXPECT_EQ(vantrel_plugin_find(nullptr, "sox", &none), -1);
    EXPECT_EQ(errno, ENOENT);
    std::array<char, PATH_MAX> path{};
    ASSERT_EQ(vantrel_plugin_table_path(path.data(), path.size()), 0);
    std::array<char, PATH_MAX> resolved{};
    ASSERT_NE(realpath(path.data(), resolved.data()), nullptr) << path.data();
    EXPECT_STREQ(resolved.data(), VANTREL_BUILD_TABLE);
}

} // namespace
