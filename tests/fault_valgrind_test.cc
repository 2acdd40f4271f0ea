// SPDX-License-Identifier: MIT
// Each program under valgrind's memcheck over a short run: no invalid read or
// write, no use of uninitialised memory, and no leak: what the tester keeps
// for its whole life, its argument vectors, stays reachable to the end.
// vantrel-run stands for every host of the library.
#include "process_harness.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

// A recorded flac run played back at three times its pace, so that its
// figures reach the plugin in many chunks.
std::string replayed(const char* name)
{
    const std::string timing = shell_quote(fixture_path(std::string("recordings/") + name + ".timing"));
    return "scriptreplay --divisor 3 --timing " + timing + " " + recording(name);
}

struct Program {
    std::string name;
    std::string arguments; // after the program's path, shell-quoted
    std::string input;     // the command that feeds its standard input, if any
    bool ends_by_itself = true; // else it runs until it is interrupted
};

void PrintTo(const Program& p, std::ostream* out)
{
    *out << p.name;
}

// The recorded runs of a registry row, then noise, then the end of input.
std::string recorded_then_noise(std::string_view recordings)
{
    std::string command = "cat";
    for (std::string_view name = take_word(&recordings); !name.empty(); name = take_word(&recordings))
        command += " " + recording(std::string(name).c_str());
    return command + "; head -c 100000 /dev/urandom";
}

// The tester and vantrel-run beside a replayed flac run, and each plugin of the registry on
// its recordings followed with their arguments, and with none.
std::vector<Program> programs()
{
    std::vector<Program> all = {{"tester",
                                 shell_quote(VANTREL_TESTER) + " " + shell_quote(replayed("flac-1.4.2-level8")) + " " +
                                     shell_quote(VANTREL_PLUGIN_FLAC),
                                 "", false},
                                {"vantrel_run",
                                 shell_quote(VANTREL_RUN) + " --plugin " + shell_quote(VANTREL_PLUGIN_FLAC) + " -- " +
                                     replayed("flac-1.4.2-level8"),
                                 ""}};
    for (const RegistryRow& row : registry_rows()) {
        const std::string program = shell_quote(VANTREL_PLUGIN_BUILD_DIR "/" + std::string(row.plugin.program));
        const std::string input = recorded_then_noise(row.recordings);
        const std::string arguments = row.recorded_arguments.empty() ? "" : " " + std::string(row.recorded_arguments);
        all.push_back({std::string(row.name), program + arguments, input});
        if (row.plugin.read_arguments != nullptr)
            all.push_back({std::string(row.name) + "_without_arguments", program, input});
    }
    return all;
}

// The tester has shown reports and then found the plugin silent for two
// polls running, longer than the plugin's own interval: all it had to say is said.
bool tester_heard_everything(const WatchedRun& run)
{
    constexpr std::string_view echo = "*** Output read from plugin : ";
    constexpr std::string_view silent = "*** No report available from plugin";
    const std::string errors = errors_so_far(run);
    const size_t last_echo = errors.rfind(echo);
    return decoded_report_count(output_so_far(run)) >= 3 && last_echo != std::string::npos &&
           count_of(std::string_view(errors).substr(last_echo), silent) >= 2;
}

class Memcheck : public testing::TestWithParam<Program> {};

TEST_P(Memcheck, FindsNoErrorAndNoLeak)
{
    if (BUILT_WITH_SANITIZER)
        GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
    if (!program_available("valgrind"))
        GTEST_SKIP() << "valgrind is not installed";
    if (GetParam().arguments.find("scriptreplay") != std::string::npos && !program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay is not installed";
    const auto stem = std::filesystem::temp_directory_path() / ("vantrel-memcheck-" + std::to_string(getpid()));
    const std::string log = stem.string() + ".log";
    const std::string command =
        "exec valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible "
        "--errors-for-leak-kinds=definite,indirect,possible --log-file=" + shell_quote(log) + " " + GetParam().arguments;
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.shell = command, .input_command = GetParam().input}, &run), 0);
    // The tester runs until it is interrupted; a plugin ends by itself at
    // the end of its input, vantrel-run at the end of its encoder.
    const bool ends_by_itself = GetParam().ends_by_itself;
    const bool seen_through =
        ends_by_itself ? wait_for_end(&run) : wait_until([&run] { return tester_heard_everything(run); });
    const ProcessRun result = stop_watched(&run);
    const std::string report = file_text(log);
    std::filesystem::remove(log);

    EXPECT_TRUE(seen_through) << result.out << result.err;
    if (ends_by_itself) {
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
            << "the program did not end with status 0: " << result.status << "\n" << report;
    } else {
        EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGINT)
            << "the tester ended before the interrupt: " << result.status << "\n" << report;
    }
    EXPECT_NE(report.find("HEAP SUMMARY"), std::string::npos) << "valgrind did not see the end:\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Programs, Memcheck, testing::ValuesIn(programs()));

} // namespace
