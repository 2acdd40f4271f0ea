// SPDX-License-Identifier: MIT
// Each program under valgrind's memcheck over a short run: no invalid read or
// write, no use of uninitialised memory, and no leak: what the tester keeps
// for its whole life, its argument vectors, stays reachable to the end.
#include "fault_process.h"
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

using std::chrono::milliseconds;

// valgrind cannot run a program built with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool BUILT_WITH_SANITIZER = true;
#else
constexpr bool BUILT_WITH_SANITIZER = false;
#endif

std::string recording(const char* name)
{
    return shell_quote(fixture_path(std::string("recordings/") + name + ".log"));
}

struct Program {
    const char* name;
    std::string arguments; // after the program's path, shell-quoted
    std::string input;     // the command that feeds its standard input, if any
    bool ends_by_itself;   // a plugin ends with status 0 at the end of its input
};

void PrintTo(const Program& p, std::ostream* out)
{
    *out << p.name;
}

// A recorded run, then noise, then the end of input.
std::string recorded_then_noise(const char* name)
{
    return "cat " + recording(name) + "; head -c 100000 /dev/urandom";
}

const Program PROGRAMS[] = {
    {"tester",
     shell_quote(VANTREL_TESTER) + " " + shell_quote("cat " + recording("flac-1.4.2-level8")) + " " +
         shell_quote(VANTREL_PLUGIN_FLAC),
     "", false},
    {"flac", shell_quote(VANTREL_PLUGIN_FLAC), recorded_then_noise("flac-1.4.2-level8"), true},
    {"musepack", shell_quote(VANTREL_PLUGIN_MUSEPACK), recorded_then_noise("mpcenc-1.30.1-standard"), true},
    {"toolame", shell_quote(VANTREL_PLUGIN_TOOLAME) + " x 9188", recorded_then_noise("toolame-0.2l"), true},
    {"toolame_bad_total", shell_quote(VANTREL_PLUGIN_TOOLAME) + " x abc", recorded_then_noise("toolame-0.2l"), true},
};

class Memcheck : public testing::TestWithParam<Program> {};

TEST_P(Memcheck, FindsNoErrorAndNoLeak)
{
    if (BUILT_WITH_SANITIZER)
        GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
    if (!program_available("valgrind"))
        GTEST_SKIP() << "valgrind is not installed";
    const std::string stem = "vantrel-memcheck-" + std::to_string(getpid());
    const auto log = std::filesystem::temp_directory_path() / (stem + ".log");
    const std::string command =
        "exec valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible "
        "--errors-for-leak-kinds=definite,indirect,possible --log-file=" + shell_quote(log.string()) + " " + GetParam().arguments;
    WatchedRun run;
    ASSERT_TRUE(start_watched(command, GetParam().input, &run));
    // A plugin ends by itself at the end of its input; the tester runs until
    // it is interrupted, after long enough under valgrind for several polls.
    if (GetParam().ends_by_itself)
        EXPECT_TRUE(wait_for_end(&run, milliseconds(60000)));
    else
        std::this_thread::sleep_for(milliseconds(3500));
    const ProcessRun result = stop_watched(&run);
    const std::string report = file_text(log);
    std::filesystem::remove(log);

    if (GetParam().ends_by_itself) {
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
            << "the plugin did not end with status 0: " << result.status << "\n" << report;
    } else {
        EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGINT)
            << "the program ended before the interrupt: " << result.status << "\n" << report;
    }
    EXPECT_NE(report.find("HEAP SUMMARY"), std::string::npos) << "valgrind did not see the end:\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Programs, Memcheck, testing::ValuesIn(PROGRAMS));

} // namespace
