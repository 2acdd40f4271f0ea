// SPDX-License-Identifier: MIT
#include "plugin_table.h"
#include "temp_folder.h"

#include <vantrel.h>

#include <gtest/gtest.h>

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

// The table the build installs, found the way a host finds it.
TEST(PluginTable, InstalledTableNamesEveryEncoder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"flac", "Vantrel_plugin-flac"},       {"/usr/bin/mpcenc", "Vantrel_plugin-musepack"},
        {"mppenc", "Vantrel_plugin-musepack"}, {"toolame", "Vantrel_plugin-toolame"},
        {"lame", "Vantrel_plugin-lame"},       {"oggenc", "Vantrel_plugin-oggenc"},
        {"opusenc", "Vantrel_plugin-opusenc"}, {"twolame", "Vantrel_plugin-twolame"},
        {"wavpack", "Vantrel_plugin-wavpack"},
    };
    for (const auto& [encoder, program] : expected) {
        vantrel_plugin plugin{};
        ASSERT_EQ(vantrel_plugin_find(nullptr, encoder.c_str(), &plugin), 0) << encoder;
        EXPECT_EQ(words_of(plugin)[0], program);
        EXPECT_GT(plugin.interval, 0.0);
    }
    vantrel_plugin toolame{};
    ASSERT_EQ(vantrel_plugin_find(nullptr, "toolame", &toolame), 0);
    EXPECT_EQ(words_of(toolame).back(), "{total}");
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
