// SPDX-License-Identifier: MIT
// The man pages: groff formats each without a warning, man shows each
// cleanly, and each shows the text its program really prints where the page
// quotes it.
#include "process_harness.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct PageCase {
    std::string program;
    // A run of the program whose first line of output the page must quote,
    // and whether that line comes on standard error; empty when none.
    std::vector<std::string> quoted_run;
    bool quoted_on_stderr;
    std::string section = "1";
};

void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.program;
}

// The tester, every plugin of the registry and vantrel-run. A plugin that
// says something before any input (a start report, or what is wrong with no
// arguments where it needs one) is run, and its page quotes what it says.
std::vector<PageCase> page_cases()
{
    std::vector<PageCase> cases = {{"Vantrel_plugin_tester", {VANTREL_TESTER}, true}};
    for (const RegistryRow& row : registry_rows()) {
        const std::string program(row.plugin.program);
        const bool optional_usage = row.plugin.usage.starts_with('[');
        const bool says_at_once = !row.plugin.start_report.empty() || (!row.plugin.usage.empty() && !optional_usage);
        cases.push_back({program, says_at_once ? std::vector<std::string>{VANTREL_PLUGIN_BUILD_DIR "/" + program}
                                               : std::vector<std::string>{},
                         false});
    }
    cases.push_back({"vantrel-run", {}, false});
    cases.push_back({"vantrel", {}, false, "3"});
    return cases;
}

// Long enough that man breaks no quoted line.
constexpr std::string_view RENDER = "MANWIDTH=200 LANG=C.UTF-8 man -l ";

// The page as the build installs it, this install's paths filled in.
std::string page_path(const PageCase& c)
{
    return std::string(VANTREL_BUILD_DIR) + "/doc/man/" + c.program + "." + c.section;
}

std::string first_line(std::string_view text)
{
    return std::string(text.substr(0, text.find('\n')));
}

class ManPage : public testing::TestWithParam<PageCase> {};

TEST_P(ManPage, GroffFormatsItWithoutAWarning)
{
    if (!program_available("groff"))
        GTEST_SKIP() << "groff is not installed";
    const ProcessRun run = run_to_end(Launch{.argv = {"groff", "-man", "-Tutf8", "-ww", "-z", page_path(GetParam())}});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(run.err, "");
}

TEST_P(ManPage, ManShowsItCleanly)
{
    if (!program_available("man"))
        GTEST_SKIP() << "man is not installed";
    const PageCase& c = GetParam();
    const ProcessRun run = run_to_end(Launch{.shell = std::string(RENDER) + shell_quote(page_path(c))});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(run.err, "");
    // The name as a user types it, in plain ASCII.
    EXPECT_NE(run.out.find("NAME\n       " + std::string(c.program) + " - "), std::string::npos) << run.out;
    for (const char* section : {"\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nEXAMPLES\n", "\nSEE ALSO\n"})
        EXPECT_NE(run.out.find(section), std::string::npos) << section;
    for (const char* leftover : {"\\f", "\\(", "\\*", "\n."})
        EXPECT_EQ(run.out.find(leftover), std::string::npos) << "roff left in the page: " << leftover;
    if (c.quoted_run.empty())
        return;
    // A plugin goes on running after its first line; the tester ends.
    const ProcessRun quoted = run_until_output(
        Launch{.argv = c.quoted_run}, [](std::string_view out) { return out.find('\n') != std::string_view::npos; });
    const std::string line = first_line(c.quoted_on_stderr ? quoted.err : quoted.out);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(run.out.find(line), std::string::npos) << "the page does not quote " << line;
}

std::string test_name(const testing::TestParamInfo<PageCase>& page)
{
    std::string name = page.param.program;
    for (char& c : name)
        c = c == '-' ? '_' : c;
    return name;
}

// vantrel-run's page names the table and the keeper where this build
// installs them, whatever its prefix, and leaves no name to fill in.
TEST(VantrelRunPage, NamesTheFilesOfThisInstall)
{
    if (!program_available("man"))
        GTEST_SKIP() << "man is not installed";
    const ProcessRun run = run_to_end(Launch{.shell = std::string(RENDER) + shell_quote(page_path({"vantrel-run", {}, false}))});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    const std::string files = run.out.substr(run.out.find("\nFILES\n"));
    EXPECT_NE(files.find("\n       " VANTREL_INSTALL_DATADIR "/vantrel/plugins\n"), std::string::npos) << files;
    EXPECT_NE(files.find("\n       " VANTREL_INSTALL_LIBEXECDIR "/vantrel/vantrel-keeper\n"), std::string::npos) << files;
    EXPECT_EQ(run.out.find('@'), std::string::npos) << run.out;
}

// vantrel(3) names every call the header exports, each in its synopsis.
TEST(LibraryPage, NamesEveryCallOfTheHeader)
{
    if (!program_available("man"))
        GTEST_SKIP() << "man is not installed";
    const ProcessRun run =
        run_to_end(Launch{.shell = std::string(RENDER) + shell_quote(page_path({"vantrel", {}, false, "3"}))});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    const std::string synopsis = run.out.substr(0, run.out.find("\nDESCRIPTION\n"));
    const std::string text = file_text(VANTREL_SOURCE_DIR "/include/vantrel.h");
    // Each declaration: VANTREL_API, its return type, and the call's name
    // up to its opening parenthesis.
    constexpr std::string_view EXPORT = "\nVANTREL_API ";
    int calls = 0;
    for (size_t at = text.find(EXPORT); at != std::string::npos; at = text.find(EXPORT, at + 1)) {
        const size_t open = text.find('(', at);
        const size_t name = text.find_last_of(" *", open) + 1;
        const std::string call = text.substr(name, open - name);
        calls++;
        EXPECT_TRUE(call.starts_with("vantrel_")) << call;
        EXPECT_NE(synopsis.find(call + "("), std::string::npos) << call;
    }
    // The calls of the first version at least were all read.
    EXPECT_GE(calls, 18);
}

// The tester's help names every option of its page, one a line, and its
// usage line each option but --help.
TEST(TesterPage, TheHelpNamesEveryOptionOfThePage)
{
    if (!program_available("man"))
        GTEST_SKIP() << "man is not installed";
    const std::string path = page_path({"Vantrel_plugin_tester", {}, false});
    const ProcessRun page = run_to_end(Launch{.shell = std::string(RENDER) + shell_quote(path)});
    ASSERT_TRUE(WIFEXITED(page.status) && WEXITSTATUS(page.status) == 0) << page.err;
    const ProcessRun help = run_to_end(Launch{.argv = {VANTREL_TESTER, "--help"}});
    EXPECT_TRUE(WIFEXITED(help.status) && WEXITSTATUS(help.status) == 0) << help.status;
    EXPECT_EQ(help.err, "");
    const size_t section = page.out.find("\nOPTIONS\n");
    ASSERT_NE(section, std::string::npos) << page.out;
    const std::string options = page.out.substr(section, page.out.find("\nOUTPUT\n") - section);
    int named = 0;
    for (size_t at = options.find("\n       --"); at != std::string::npos; at = options.find("\n       --", at + 1)) {
        const size_t start = at + 8;
        const std::string option = options.substr(start, options.find_first_of(" \n", start) - start);
        EXPECT_NE(help.out.find("\n  " + option + " "), std::string::npos) << option << "\n" << help.out;
        if (option != "--help") {
            EXPECT_NE(help.out.find("[" + option), std::string::npos) << "not in the usage line: " << option;
        }
        ++named;
    }
    EXPECT_EQ(named, 4) << options;
    EXPECT_EQ(count_of(help.out, "\n  --"), named) << help.out;
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(page_cases()), test_name);

} // namespace
