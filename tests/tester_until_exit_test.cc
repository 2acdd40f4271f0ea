// SPDX-License-Identifier: MIT
// --until-exit as a plugin author runs it in CI: the tester ends with the
// run, sums it up and says by its status whether the run was clean.
#include "process_harness.h"
#include "tester_gates.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view ECHO = "*** Output read from plugin : ";
constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";
// A plugin built on stdio: sed writes a pipe only when its buffer fills or
// its input ends, a terminal at each line. It ends with its input.
constexpr const char* SED_PLUGIN =
    "while IFS= read -r l; do printf '%s\\n' \"${l%$'\\r'}\"; done | sed 's/.*/[P &]/'";
// Reports the lines that start with a digit, ignores the rest, and ends with its input.
constexpr const char* FIGURES_PLUGIN =
    "while IFS= read -r l; do l=${l%$'\\r'}; case $l in [0-9]*) printf '[P %s]\\n' \"$l\";; esac; done";
// Says 1.0 at once, then reads its input to the end.
constexpr const char* DONE_AT_ONCE_PLUGIN = "printf '[P 1]\\n'; while IFS= read -r l; do :; done";
// Reports each line of input as an error.
constexpr const char* ERROR_PLUGIN =
    "while IFS= read -r l; do printf '[E \"%s\"]\\n' \"${l%$'\\r'}\"; done";
// Polls with nothing to show before the next figure, when none is expected.
constexpr int SILENT_POLLS_PER_FIGURE = 3;

struct CheckCase {
    const char* what;
    std::vector<std::string> figures; // what the program writes, one at a time
    const char* program_end;          // how the program ends after its last figure
    bool pipe;
    bool figures_show;                // each figure is shown before the next is written
    std::vector<std::string> summary; // lines the summary must hold
    int status;
    std::string trace{}; // a line the trace must hold, if any
    const char* plugin = SED_PLUGIN;
    const char* limit = nullptr; // --limit's seconds, if any
};

void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.what;
}

class UntilExit : public GatedTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(UntilExit, SumsUpTheRunAndExitsWithItsVerdict)
{
    std::vector<std::string> argv = {VANTREL_TESTER, "--until-exit"};
    if (GetParam().pipe)
        argv.emplace_back("--pipe");
    if (GetParam().limit != nullptr)
        argv.insert(argv.end(), {"--limit", GetParam().limit});
    argv.push_back(gated_lines(GetParam().figures) + "; " + GetParam().program_end);
    argv.emplace_back(GetParam().plugin);
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.argv = argv, .errors_to_output = true}, &run), 0);
    // A figure is let through once the one before has been shown, or when
    // none is shown, once the tester has polled in vain a few times.
    ASSERT_TRUE(pass_gates(&run, GetParam().figures.size() - 1, [](std::string_view out, int figure) {
        return GetParam().figures_show ? count_of(out, ECHO) >= figure
                                       : count_of(out, NO_REPORT) >= figure * SILENT_POLLS_PER_FIGURE;
    })) << output_so_far(run);
    const ProcessRun result = finish_watched(&run);
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == GetParam().status)
        << result.status << "\n" << result.out;
    const size_t summary = result.out.find("*** Summary\n");
    ASSERT_NE(summary, std::string::npos) << result.out;
    for (const std::string& line : GetParam().summary)
        EXPECT_NE(result.out.find(line + "\n", summary), std::string::npos) << line << "\n" << result.out;
    if (!GetParam().trace.empty()) {
        EXPECT_NE(result.out.find(GetParam().trace + "\n"), std::string::npos) << result.out;
    }
}

const CheckCase CHECK_CASES[] = {
    {"clean",
     {"0.25", "0.5", "1"},
     "exit 0",
     false,
     true,
     {"Reports : progress 3, warning 0, error 0", "Lines rejected : 0", "Steps backwards : 0", "Bytes dropped : 0",
      "Last progress : 1.000000", "Last progress after the program's last output : yes",
      "Reports held back until the program ended : no", "Program : exited with status 0",
      "Plugin : exited with status 0", "Run : clean"},
     0},
    {"clean within its time limit",
     {"0.5", "1"},
     "exit 0",
     false,
     true,
     {"Last progress : 1.000000", "Run : clean"},
     0,
     {},
     SED_PLUGIN,
     "600"},
    {"the last progress 0.2 after a good exit",
     {"0.1", "0.2"},
     "exit 0",
     false,
     true,
     {"Last progress : 0.200000", "Program : exited with status 0", "Fault : the last progress is not 1.0",
      "Run : not clean"},
     2},
    // The program's last output comes once the tester has shown the 1.0.
    {"1.0 before the program did anything",
     {"x.wav: 10% complete", "x.wav: 20% complete"},
     "exit 0",
     false,
     true,
     {"Last progress : 1.000000", "Last progress after the program's last output : no",
      "Program's last line : x.wav: 20% complete", "Fault : 1.0 came before the program's last output",
      "Run : not clean"},
     2,
     {},
     DONE_AT_ONCE_PLUGIN},
    {"1.0 at the closing figure, then more output",
     {"0.5", "1", "\t  wrote 4096 bytes"},
     "exit 0",
     false,
     true,
     {"Reports : progress 2, warning 0, error 0", "Last progress after the program's last output : no",
      "Program's last line : wrote 4096 bytes", "Fault : 1.0 came before the program's last output",
      "Run : not clean"},
     2,
     {},
     FIGURES_PLUGIN},
    // Blanks and line endings after the closing figure carry nothing to follow.
    {"1.0 at the closing figure, then an empty line",
     {"0.5", "1", " "},
     "exit 0",
     false,
     true,
     {"Reports : progress 2, warning 0, error 0", "Last progress after the program's last output : yes",
      "Run : clean"},
     0,
     {},
     FIGURES_PLUGIN},
    {"an error for a program that failed",
     {"x.wav: cannot open"},
     "exit 1",
     false,
     true,
     {"Reports : progress 0, warning 0, error 1", "Program : exited with status 1",
      "Run : failed as expected, the plugin reported the program's failure"},
     0,
     {},
     ERROR_PLUGIN},
    {"an error for a program that exited 0",
     {"x.wav: cannot open"},
     "exit 0",
     false,
     true,
     {"Reports : progress 0, warning 0, error 1",
      "Fault : the plugin reported an error, but the program exited with status 0", "Run : not clean"},
     2,
     {},
     ERROR_PLUGIN},
    {"progress goes backwards",
     {"0.5", "0.25", "1"},
     "exit 0",
     false,
     true,
     {"Reports : progress 3, warning 0, error 0", "Steps backwards : 1", "Run : not clean"},
     2,
     "*** Progress went backwards : 0.250000 after 0.500000"},
    {"an invalid line",
     {"0.25", "oops", "1"},
     "exit 0",
     false,
     true,
     {"Reports : progress 2, warning 0, error 0", "Lines rejected : 1", "Run : not clean"},
     2},
    {"the program fails",
     {"0.5", "1"},
     "exit 3",
     false,
     true,
     {"Program : exited with status 3", "Fault : the program failed, but the plugin reported no error",
      "Run : not clean"},
     2},
    // Shown or dropped behind another line in the same poll, every report
    // counts towards the verdict.
    {"lines that come together",
     {"0.5\n0.25\nx"},
     "exit 0",
     false,
     true,
     {"Reports : progress 2, warning 0, error 0", "Lines rejected : 1", "Steps backwards : 1", "Run : not clean"},
     2},
    {"a plugin that never flushes a pipe",
     {"0.25", "0.5", "1"},
     "exit 0",
     true,
     false,
     {"Reports : progress 3, warning 0, error 0", "Bytes dropped : 14", "Last progress : 1.000000",
      "Reports held back until the program ended : yes", "Run : not clean"},
     2},
};

INSTANTIATE_TEST_SUITE_P(Runs, UntilExit, testing::ValuesIn(CHECK_CASES));

} // namespace
