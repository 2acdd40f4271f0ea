// SPDX-License-Identifier: MIT
// The examples in README.md and doc/report-lines.md print what they show.
//
// An example is a ```sh block whose first line starts with "$ ": each "$ "
// line is a command, and the lines up to the next one are what it prints,
// standard output and standard error together, as on a terminal. A last
// line "^C" means the command runs until it is interrupted: the test sends
// SIGINT to it, as Ctrl-C does, once everything shown has appeared. Blocks
// of plain commands (no "$ ") are not run. Output is compared as a terminal
// shows it: CR LF as LF, no blanks at the end of a line, no blank lines at
// the end. Standard output is a file here, not a terminal, so an example
// whose output mixes both streams must not depend on their interleaving.
//
// Each ```c, ```cpp or ```cmake block of doc/report-lines.md stands verbatim in a
// file of examples/ or plugins/, so that the listings show the code the build
// compiles.
#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view COMMAND_PROMPT = "$ ";
constexpr std::string_view INTERRUPT = "^C";

const char* const DOCUMENTS[] = {"README.md", "doc/report-lines.md"};

struct Example {
    std::string where; // file:line of its command
    std::string command;
    std::string expected;
    bool interrupted = false;
};

void PrintTo(const Example& e, std::ostream* out)
{
    *out << e.where << ": " << e.command;
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// The fenced blocks of `markdown` in the language `language`, each with the
// number of its first line.
std::vector<std::pair<int, std::vector<std::string_view>>> blocks_of(std::string_view markdown,
                                                                     std::string_view language)
{
    std::vector<std::pair<int, std::vector<std::string_view>>> blocks;
    bool inside = false;
    bool wanted = false;
    int number = 0;
    for (std::string_view line : lines_of(markdown)) {
        ++number;
        if (line.starts_with("```")) {
            wanted = !inside && line.substr(3) == language;
            inside = !inside;
            if (wanted)
                blocks.push_back({number + 1, {}});
        } else if (inside && wanted) {
            blocks.back().second.push_back(line);
        }
    }
    return blocks;
}

std::vector<Example> examples_in(std::string_view markdown, std::string_view file)
{
    std::vector<Example> examples;
    for (const auto& [first_number, lines] : blocks_of(markdown, "sh")) {
        if (lines.empty() || !lines.front().starts_with(COMMAND_PROMPT))
            continue;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (line.starts_with(COMMAND_PROMPT)) {
                Example example;
                example.where = std::string(file) + ":" + std::to_string(first_number + static_cast<int>(i));
                example.command = line.substr(COMMAND_PROMPT.size());
                examples.push_back(example);
            } else if (line == INTERRUPT) {
                examples.back().interrupted = true;
            } else {
                examples.back().expected.append(line).append("\n");
            }
        }
    }
    return examples;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Example> documented_examples()
{
    std::vector<Example> examples;
    for (const char* document : DOCUMENTS) {
        const std::vector<Example> found = examples_in(read_file(fs::path(VANTREL_SOURCE_DIR) / document), document);
        examples.insert(examples.end(), found.begin(), found.end());
    }
    return examples;
}

// Text as a terminal shows it, for comparison.
std::string as_shown(std::string_view text)
{
    std::string shown;
    for (std::string_view line : lines_of(text)) {
        const size_t end = line.find_last_not_of(" \r");
        shown.append(line.substr(0, end == std::string_view::npos ? 0 : end + 1)).append("\n");
    }
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

// The folders of the kit's binaries, ahead of PATH.
std::string path_with_the_kit()
{
    std::string path;
    for (const char* binary : {VANTREL_TESTER, VANTREL_PLUGIN_FLAC, VANTREL_PLUGIN_MUSEPACK, VANTREL_PLUGIN_TOOLAME,
                               VANTREL_PLUGIN_SOX})
        path += fs::path(binary).parent_path().string() + ":";
    const char* inherited = std::getenv("PATH");
    return path + (inherited != nullptr ? inherited : "/usr/bin:/bin");
}

struct ExampleRun {
    std::string output;
    bool ended_by_itself = false;
};

// Runs the example's command in `folder` until it ends, or, for an
// interrupted example, until its output holds all that is shown; then
// interrupts whatever of it is left.
ExampleRun run_example(const Example& example, const fs::path& folder)
{
    const Launch launch{.shell = example.command,
                        .directory = folder.string(),
                        .environment = {"PATH=" + path_with_the_kit()},
                        .errors_to_output = true};
    ExampleRun result;
    WatchedRun run;
    if (start_process(launch, &run) != 0)
        return result;
    const std::string shown = as_shown(example.expected);
    if (example.interrupted)
        wait_for_output(&run, [&shown](std::string_view out) { return as_shown(out).starts_with(shown); });
    else
        wait_for_end(&run);
    result.ended_by_itself = !still_running(&run);
    result.output = stop_watched(&run).out;
    return result;
}

class DocumentedExample : public testing::TestWithParam<Example> {
protected:
    TempFolder scratch;
    const fs::path folder = scratch.path();
};

TEST_P(DocumentedExample, PrintsWhatItShows)
{
    const Example& example = GetParam();
    const ExampleRun run = run_example(example, folder);
    EXPECT_EQ(as_shown(run.output), as_shown(example.expected));
    if (example.interrupted) {
        EXPECT_FALSE(run.ended_by_itself) << "shown as stopped with Ctrl-C, but it ended by itself";
    } else {
        EXPECT_TRUE(run.ended_by_itself) << "still running after " << PATIENCE.count() << " ms";
    }
}

// README_md_83 for the example whose command stands on line 83 of README.md.
std::string test_name(const testing::TestParamInfo<Example>& example)
{
    std::string name = example.param.where;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentedExample, testing::ValuesIn(documented_examples()), test_name);

TEST(ExampleExtraction, TakesOnlyShBlocksThatStartWithAPrompt)
{
    const std::vector<Example> examples = examples_in("text\n"
                                                      "```sh\nbash scripts/test\n```\n"
                                                      "```\n$ not sh\n```\n"
                                                      "```sh\n$ echo a\na\n$ yes | head -1\ny\n^C\n```\n",
                                                      "doc.md");
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].where, "doc.md:9");
    EXPECT_EQ(examples[0].command, "echo a");
    EXPECT_EQ(examples[0].expected, "a\n");
    EXPECT_FALSE(examples[0].interrupted);
    EXPECT_EQ(examples[1].where, "doc.md:11");
    EXPECT_EQ(examples[1].command, "yes | head -1");
    EXPECT_EQ(examples[1].expected, "y\n");
    EXPECT_TRUE(examples[1].interrupted);
}

TEST(ExampleComparison, IgnoresWhatATerminalDoesNotShow)
{
    EXPECT_EQ(as_shown("[P 0.25]\r\nMsg : \n\n\n"), "[P 0.25]\nMsg :");
    EXPECT_NE(as_shown("[P 0.25]\n"), as_shown("[P 0.250000]\n"));
}

TEST(CodeListings, StandVerbatimInTheExampleOrPluginFolder)
{
    std::vector<std::string> sources;
    for (const char* folder : {"examples", "plugins"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VANTREL_SOURCE_DIR) / folder))
            sources.push_back(read_file(entry.path()));
    }
    const std::string document = read_file(fs::path(VANTREL_SOURCE_DIR) / "doc/report-lines.md");
    for (const char* language : {"c", "cpp", "cmake"}) {
        for (const auto& [first_number, lines] : blocks_of(document, language)) {
            std::string listing;
            for (std::string_view line : lines)
                listing.append(line).append("\n");
            bool found = false;
            for (const std::string& source : sources)
                found = found || source.find(listing) != std::string::npos;
            EXPECT_TRUE(found) << "doc/report-lines.md:" << first_number << " is not in examples/ nor plugins/";
        }
    }
}

} // namespace
