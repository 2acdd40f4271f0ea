// SPDX-License-Identifier: MIT
// What is written by hand about the plugins agrees with the registry they
// are made from: each plugin's man page, the README's table of plugins and
// its list of the tools the tests run, the table of command lines in the
// report line contract, and the packages scripts/install-deps installs.
#include "process_harness.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string source_file(std::string_view name)
{
    return file_text(std::string(VANTREL_SOURCE_DIR) + "/" + std::string(name));
}

// The programs named in the first column of the Markdown table rows of
// `text` that start with "| `Vantrel_plugin-".
std::set<std::string> tabled_programs(std::string_view text)
{
    constexpr std::string_view row_start = "\n| `Vantrel_plugin-";
    std::set<std::string> programs;
    for (size_t at = text.find(row_start); at != std::string_view::npos; at = text.find(row_start, at + 1)) {
        const size_t start = at + 4;
        programs.emplace(text.substr(start, text.find('`', start) - start));
    }
    return programs;
}

std::set<std::string> registered_programs()
{
    std::set<std::string> programs;
    for (const RegistryRow& row : registry_rows())
        programs.emplace(row.plugin.program);
    return programs;
}

// The README's table row of `program`, empty when there is none.
std::string table_row(std::string_view text, std::string_view program)
{
    const std::string start = "\n| `" + std::string(program) + "` |";
    const size_t at = text.find(start);
    return at == std::string_view::npos ? "" : std::string(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
}

// How the pages and the README say an interval: "twice a second" for 0.5 s.
std::string times_a_second(useconds_t interval_us)
{
    constexpr std::array<const char*, 11> counts = {"", "once", "twice", "three times", "four times", "five times",
                                                    "six times", "seven times", "eight times", "nine times",
                                                    "ten times"};
    const useconds_t per_second = 1000000 / interval_us;
    return per_second < counts.size() ? std::string(counts[per_second]) + " a second" : "";
}

TEST(Registry, EveryPluginHasAManPageThatAgreesWithItsRow)
{
    for (const RegistryRow& row : registry_rows()) {
        SCOPED_TRACE(row.name);
        const std::string page = source_file("doc/man/" + std::string(row.plugin.program) + ".1");
        ASSERT_FALSE(page.empty());
        std::string escaped(row.plugin.program);
        escaped.insert(escaped.find('-'), "\\");
        EXPECT_NE(page.find(".SH SYNOPSIS\n.B " + escaped + "\n"), std::string::npos);
        EXPECT_NE(page.find("At most " + times_a_second(row.plugin.interval_us)), std::string::npos);
        if (row.plugin.usage.empty()) {
            EXPECT_NE(page.find("It takes no arguments."), std::string::npos);
        }
        std::string_view usage = row.plugin.usage;
        for (std::string_view argument = take_word(&usage); !argument.empty(); argument = take_word(&usage)) {
            // An optional argument stands in brackets: "[INPUTS]" is ".RI [ inputs ]".
            const bool optional = argument.starts_with('[') && argument.ends_with(']');
            std::string word(optional ? argument.substr(1, argument.size() - 2) : argument);
            for (char& c : word)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            const std::string synopsis = optional ? "\n.RI [ " + word + " ]\n" : "\n.I " + word + "\n";
            EXPECT_NE(page.find(synopsis), std::string::npos) << word;
        }
    }
}

TEST(Registry, TheReadmeTablesEveryPluginAsItsRowSays)
{
    const std::string readme = source_file("README.md");
    EXPECT_EQ(tabled_programs(readme), registered_programs());
    for (const RegistryRow& row : registry_rows()) {
        SCOPED_TRACE(row.name);
        const std::string line = table_row(readme, row.plugin.program);
        const std::string command_line = row.plugin.usage.empty() ? "none" : "`" + std::string(row.plugin.usage) + "`";
        EXPECT_NE(line.find("| " + command_line), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("| " + times_a_second(row.plugin.interval_us) + " |")) << line;
    }
}

TEST(Registry, TheReadmeNamesTheEncodersTheTestsRun)
{
    const std::string readme = source_file("README.md");
    const size_t at = readme.find("\n| the tests that run real tools | ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = readme.substr(at, readme.find('\n', at + 1) - at);
    for (const RegistryRow& row : registry_rows()) {
        if (!row.package.empty()) {
            EXPECT_NE(line.find(" " + std::string(row.package) + ","), std::string::npos) << row.package;
        }
    }
}

TEST(Registry, VantrelRunsPageNamesEveryEncoderTheTableMaps)
{
    const std::string page = source_file("doc/man/vantrel-run.1");
    for (const RegistryRow& row : registry_rows()) {
        std::string_view programs = row.programs;
        for (std::string_view name = take_word(&programs); !name.empty(); name = take_word(&programs)) {
            const std::string program(name);
            EXPECT_TRUE(page.find("\n.BR " + program + " ,\n") != std::string::npos ||
                        page.find("\n.BR " + program + " ),\n") != std::string::npos ||
                        page.find("\n.RB ( " + program + " ,\n") != std::string::npos)
                << program;
        }
    }
}

// The figures in doc/performance.md are bench/measure's, which runs over
// the registry: a plugin added since they were written has no row there.
TEST(Registry, ThePerformanceFiguresCoverEveryPlugin)
{
    const std::string figures = source_file("doc/performance.md");
    for (const RegistryRow& row : registry_rows()) {
        EXPECT_NE(figures.find("| parse_longest_" + std::string(row.name) + "_record_of_blanks |"), std::string::npos)
            << row.name;
        EXPECT_NE(figures.find("| " + std::string(row.plugin.program) + " |"), std::string::npos) << row.name;
    }
}

TEST(Registry, TheContractTablesEveryPlugin)
{
    EXPECT_EQ(tabled_programs(source_file("doc/report-lines.md")), registered_programs());
}

TEST(Registry, InstallDepsInstallsEveryEncoderPackageForTheTests)
{
    const ProcessRun run = run_to_end(Launch{.argv = {"bash", std::string(VANTREL_SOURCE_DIR) + "/scripts/install-deps",
                                                      "--list", "test"}});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const RegistryRow& row : registry_rows()) {
        if (!row.package.empty()) {
            EXPECT_NE(("\n" + run.out).find("\n" + std::string(row.package) + "\n"), std::string::npos)
                << row.package;
        }
    }
}

} // namespace
