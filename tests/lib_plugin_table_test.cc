// SPDX-License-Identifier: MIT
#include "plugin_table.h"
#include "registry.h"
#include "temp_folder.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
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

struct CommandCase {
    std::string command;
    int error; // 0 for a row
    std::vector<std::string> words;
};

// A host's own plugin command is split as a row's words are, and refused
// with the reason when it names nothing or does not fit in a row.
TEST(PluginTable, AHostsCommandBecomesARow)
{
    const CommandCase cases[] = {
        {"Vantrel_plugin-flac", 0, {"Vantrel_plugin-flac"}},
        {" \t/opt/p  --quiet\t{total} \r", 0, {"/opt/p", "--quiet", "{total}"}},
        {"", EINVAL, {}},
        {" \t \r", EINVAL, {}},
        {"a b c d e f g h i j k l m n o", 0, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}},
        {"a b c d e f g h i j k l m n o p", ERANGE, {}},
        {std::string(VANTREL_PLUGIN_TEXT, 'a'), ERANGE, {}},
    };
    for (const CommandCase& c : cases) {
        vantrel_plugin plugin{};
        plugin.interval = 7;
        errno = 0;
        EXPECT_EQ(vantrel_plugin_from_command(c.command.c_str(), &plugin), c.error == 0 ? 0 : -1) << c.command;
        EXPECT_EQ(errno, c.error) << c.command;
        if (c.error == 0) {
            EXPECT_EQ(plugin.interval, 0.0) << c.command;
            EXPECT_EQ(words_of(plugin), c.words) << c.command;
        }
    }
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

// Each way a lookup fails says which: the table that cannot be read, one
// that is no regular file (a FIFO is never waited on), the encoder no row
// names.
TEST(PluginTable, ALookupThatFailsSaysWhichFileOrEncoder)
{
    const TempFolder folder;
    const std::string table = folder.file("table");
    std::ofstream(table) << "flac 0.25 my-flac-plugin\n";
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = folder.file("missing");
    struct Case {
        const char* table;
        const char* encoder;
        int errnum;
        std::string line;
    };
    const std::vector<Case> cases = {
        {missing.c_str(), "flac", ENOENT, missing + ": No such file or directory"},
        {fifo.c_str(), "flac", EINVAL, fifo + ": Invalid argument"},
        {folder.path().c_str(), "flac", EINVAL, folder.path().string() + ": Invalid argument"},
        {table.c_str(), "/usr/bin/shorten", ENOENT, "no plugin follows shorten in " + table},
    };
    for (const Case& c : cases) {
        vantrel_plugin plugin{};
        std::array<char, 512> error{};
        errno = 0;
        EXPECT_EQ(vantrel_plugin_lookup(c.table, c.encoder, &plugin, error.data(), error.size()), -1) << c.line;
        EXPECT_EQ(errno, c.errnum) << c.line;
        EXPECT_EQ(error.data(), c.line);
    }
    vantrel_plugin plugin{};
    std::array<char, 512> error{};
    EXPECT_EQ(vantrel_plugin_lookup(nullptr, "shorten", &plugin, error.data(), error.size()), -1);
    EXPECT_EQ(std::string(error.data()).find("no plugin follows shorten in /"), 0U) << error.data();
    EXPECT_NE(std::string(error.data()).find("nor among the kit's own"), std::string::npos) << error.data();
}

// A row's plugin named without a folder is the program beside the table
// (bin/ beside share/vantrel/) when it is there, else left to PATH; a
// plugin named with a folder stays as it is.
TEST(PluginTable, APluginIsFoundBesideTheTableThatNamesIt)
{
    const TempFolder folder;
    std::filesystem::create_directories(folder.path() / "share/vantrel");
    std::filesystem::create_directories(folder.path() / "bin");
    const std::string table = folder.file("share/vantrel/plugins");
    std::ofstream(table) << "flac 0.25 beside-plugin -x y\nlame 0.5 elsewhere-plugin\noggenc 1 /opt/its-plugin\n";
    const std::string beside = folder.file("bin/beside-plugin");
    std::ofstream(beside) << "#!/bin/sh\n";
    std::filesystem::permissions(beside, std::filesystem::perms::owner_all);
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"flac", {beside, "-x", "y"}},
        {"lame", {"elsewhere-plugin"}},
        {"oggenc", {"/opt/its-plugin"}},
    };
    for (const auto& [encoder, words] : cases) {
        vantrel_plugin plugin{};
        ASSERT_EQ(vantrel_plugin_find(table.c_str(), encoder, &plugin), 0) << encoder;
        EXPECT_EQ(words_of(plugin), words);
    }
}

// NULL where an object is needed is refused, never followed.
TEST(PluginTable, NullArgumentsGiveEinval)
{
    vantrel_plugin plugin{};
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
    for (const int result : {vantrel_plugin_find(nullptr, nullptr, &plugin),
                             vantrel_plugin_find(nullptr, "flac", nullptr),
                             vantrel_plugin_argv(nullptr, argv.data(), argv.size()),
                             vantrel_plugin_argv(&plugin, nullptr, 0), vantrel_plugin_table_path(nullptr, 0),
                             vantrel_plugin_from_command(nullptr, &plugin),
                             vantrel_plugin_from_command("p", nullptr)}) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, EINVAL);
    }
}

// The installed table's rows come before the library's own: a row there
// changes or adds one, and the library's rows serve without the file.
TEST(PluginTable, InstalledRowsComeBeforeTheLibrarysOwn)
{
    vantrel_plugin plugin{};
    ASSERT_EQ(find_listed_plugin("flac 2 my-flac-plugin --fast\n", "flac", &plugin), 0);
    EXPECT_EQ(words_of(plugin), (std::vector<std::string>{"my-flac-plugin", "--fast"}));
    EXPECT_EQ(plugin.interval, 2.0);
    ASSERT_EQ(find_listed_plugin("flac 2 my-flac-plugin\n", "shorten", &plugin), -1);
    ASSERT_EQ(find_listed_plugin("shorten 0.5 Vantrel_plugin-shorten\n", "shorten", &plugin), 0);
    EXPECT_EQ(words_of(plugin), std::vector<std::string>{"Vantrel_plugin-shorten"});
    ASSERT_EQ(find_listed_plugin("", "flac", &plugin), 0);
    EXPECT_EQ(words_of(plugin), (std::vector<std::string>{"Vantrel_plugin-flac", "{inputs}"}));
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
                // The plugin is the kit's program beside the table, in the
                // build's bin/ as in an install's.
                std::vector<std::string> words = words_of(plugin);
                ASSERT_FALSE(words.empty());
                EXPECT_EQ(std::filesystem::canonical(words[0]).parent_path(),
                          std::filesystem::canonical(VANTREL_BUILD_DIR "/plugins"));
                EXPECT_EQ(std::filesystem::path(words[0]).parent_path().filename(), "bin") << words[0];
                words[0] = std::filesystem::path(words[0]).filename().string();
                std::vector<std::string> expected = {std::string(row.plugin.program)};
                expected.insert(expected.end(), arguments.begin(), arguments.end());
                EXPECT_EQ(words, expected);
                EXPECT_EQ(plugin.interval, static_cast<double>(row.plugin.interval_us) / 1e6);
            }
        }
    }
    vantrel_plugin none{};
    errno = 0;
    EXPECT_EQ(vantrel_plugin_find(nullptr, "shorten", &none), -1);
    EXPECT_EQ(errno, ENOENT);
    std::array<char, PATH_MAX> path{};
    ASSERT_EQ(vantrel_plugin_table_path(path.data(), path.size()), 0);
    std::array<char, PATH_MAX> resolved{};
    ASSERT_NE(realpath(path.data(), resolved.data()), nullptr) << path.data();
    EXPECT_STREQ(resolved.data(), VANTREL_BUILD_TABLE);
}

} // namespace
