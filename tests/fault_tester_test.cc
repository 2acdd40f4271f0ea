// SPDX-License-Identifier: MIT
// The tester binary under faults: plugins that die, crash, stay silent or
// flood it; standard streams it was started without; no pseudo-terminal or
// process left for it; commands the shell cannot run.
#include "process_harness.h"
#include "tester_gates.h"
#include "visible_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr std::string_view NO_REPORT = "*** No report available from plugin. Ctrl-C to stop\n";
constexpr std::string_view ECHO = "*** Output read from plugin : ";
constexpr size_t LONGEST_LINE = 1023;
constexpr double POLL_SECONDS = 0.475;

// Every poll prints the echo of a line, whole or not yet, or the no-report message.
int polls_in(std::string_view tester_err)
{
    return count_of(tester_err, ECHO) + count_of(tester_err, "no newline yet : ") + count_of(tester_err, NO_REPORT);
}

bool interrupted(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
}

bool exited_with(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A file name under the temporary folder that no other test process uses.
std::filesystem::path scratch_path(std::string_view name)
{
    return std::filesystem::temp_directory_path() /
           ("vantrel-fault-" + std::to_string(getpid()) + "-" + std::string(name));
}

struct PluginFault {
    const char* what;
    const char* program;
    const char* plugin;
    std::vector<double> progress; // what the tester decodes, in order
};

void PrintTo(const PluginFault& c, std::ostream* out)
{
    *out << c.what;
}

const PluginFault PLUGIN_FAULTS[] = {
    {"exits at once", "echo x.wav: 10% complete", "true", {}},
    {"crashes after a report", "sleep 3", "printf '[P 0.3]\\n'; kill -SEGV $$", {0.3}},
    {"crashes in mid-line", "sleep 3", "printf '[P 0.3]\\n'; sleep 0.6; printf '[W \"cut'; kill -SEGV $$", {0.3}},
    {"never prints nor reads", "yes 'x.wav: 10% complete'", "exec sleep 30", {}},
    {"reads but never prints", "yes 'x.wav: 10% complete'", "exec cat >/dev/null", {}},
};

class PluginFaults : public testing::TestWithParam<PluginFault> {};

// Two polls in vain after the last line, and the tester is still polling.
bool polls_on_after_its_output(std::string_view err)
{
    const size_t last_echo = err.rfind(ECHO);
    return count_of(err.substr(last_echo == std::string_view::npos ? 0 : last_echo), NO_REPORT) >= 2;
}

TEST_P(PluginFaults, TesterGoesOnPollingUntilInterrupted)
{
    WatchedRun watched;
    ASSERT_EQ(start_process(tester_launch(GetParam().program, GetParam().plugin), &watched), 0);
    EXPECT_TRUE(wait_for_errors(&watched, polls_on_after_its_output)) << errors_so_far(watched);
    const ProcessRun run = stop_watched(&watched);
    EXPECT_TRUE(interrupted(run.status)) << "the tester ended by itself: " << run.status;
    EXPECT_EQ(decoded_progress(run.out), GetParam().progress) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginFaults, testing::ValuesIn(PLUGIN_FAULTS));

// About a megabyte a second: binary noise, lines far longer than a poll
// reads, and now and then a valid report between them.
constexpr const char* FLOODING_PLUGIN =
    "while :; do head -c 40000 /dev/urandom; printf '%06000d\\n' 7; printf '[P 0.5]\\n'; sleep 0.04; done";

TEST(FloodingPlugin, TesterPollsOnPaceShowsOneBoundedLineAPollAndKeepsItsMemory)
{
    constexpr int settling_polls = 3;
    constexpr int watched_polls = 12;
    WatchedRun run;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(start_watched(tester_command("sleep 30", FLOODING_PLUGIN), "", &run));
    ASSERT_TRUE(wait_for_errors(&run, [](std::string_view err) { return polls_in(err) >= settling_polls; }));
    const long rss_early = memory_kib(run.pid, "VmRSS");
    ASSERT_TRUE(wait_for_errors(&run, [](std::string_view err) { return polls_in(err) >= watched_polls; }))
        << "the tester stopped polling";
    const long rss_late = memory_kib(run.pid, "VmRSS");
    const long peak = memory_kib(run.pid, "VmHWM");
    const ProcessRun result = stop_watched(&run);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_TRUE(interrupted(result.status)) << result.status;
    ASSERT_GT(rss_early, 0);
    // Everything the plugin wrote in between would be megabytes; a kept
    // buffer or a leak per poll shows long before that.
    constexpr long flat_margin_kib = 1024;
    EXPECT_LE(rss_late, rss_early + flat_margin_kib) << "VmRSS grew from " << rss_early << " kB";
    EXPECT_LE(peak, rss_early + flat_margin_kib) << "VmHWM " << peak << " kB";
    // A flood must not make the tester poll early; a loaded machine only
    // makes it poll late.
    EXPECT_LE(polls_in(result.err), static_cast<int>(seconds / POLL_SECONDS) + 2);
    // An echo ends at its line's newline; a cut line shows LONGEST_LINE
    // characters, each at most \xHH.
    for (size_t at = result.err.find(ECHO); at != std::string::npos; at = result.err.find(ECHO, at + 1)) {
        const size_t start = at + ECHO.size();
        const size_t end = std::min(result.err.find('\n', start), result.err.size());
        EXPECT_LE(end - start, LONGEST_LINE * VISIBLE_BYTES_PER_CHAR + 1) << "one poll showed more than a line";
    }
    EXPECT_LE(count_of(result.out, "Report type : "), polls_in(result.err));
}

struct ClosedStreams {
    const char* what;
    const char* redirections; // for the shell that starts the tester
    bool has_output;
    bool has_error;
};

void PrintTo(const ClosedStreams& c, std::ostream* out)
{
    *out << c.what;
}

const ClosedStreams CLOSED_STREAMS[] = {
    {"input", "<&-", true, true},
    {"output", ">&-", false, true},
    {"error", "2>&-", true, false},
    {"all three", "<&- >&- 2>&-", false, false},
};

bool names_a_pseudo_terminal(const std::string& target)
{
    return target.rfind("/dev/pts/", 0) == 0 || target.rfind("/dev/ptmx", 0) == 0;
}

class TesterWithoutStreams : public testing::TestWithParam<ClosedStreams> {};

TEST_P(TesterWithoutStreams, NoPseudoTerminalTakesAStandardStreamNumber)
{
    const auto program_stdin = scratch_path("program-stdin");
    const auto plugin_stderr = scratch_path("plugin-stderr");
    const auto plugin_input = scratch_path("plugin-input");
    const std::string program = "readlink /proc/$$/fd/0 > " + program_stdin.string() + "; echo from-program";
    const std::string plugin = "readlink /proc/$$/fd/2 > " + plugin_stderr.string() +
                               "; printf '[P 0.5]\\n'; exec cat > " + plugin_input.string();
    WatchedRun run;
    ASSERT_TRUE(start_watched(tester_command(program, plugin) + " " + GetParam().redirections, "", &run));
    // The plugin's input ends with the program, and cat with it.
    EXPECT_TRUE(wait_until([&] { return file_text(plugin_input) == "from-program\r\n" && !file_text(plugin_stderr).empty(); }))
        << "the plugin must get the program's output alone: " << file_text(plugin_input);
    if (GetParam().has_output) {
        EXPECT_TRUE(wait_for_reports(&run, 1));
    }
    if (GetParam().has_error) {
        EXPECT_TRUE(wait_for_errors(&run, [](std::string_view err) { return err.find(ECHO) != std::string_view::npos; }));
    }
    std::array<std::string, 3> tester_streams;
    for (size_t fd = 0; fd < tester_streams.size(); ++fd) {
        std::error_code ignored;
        tester_streams[fd] =
            std::filesystem::read_symlink("/proc/" + std::to_string(run.pid) + "/fd/" + std::to_string(fd), ignored);
    }
    const ProcessRun result = stop_watched(&run);

    EXPECT_TRUE(interrupted(result.status)) << result.status;
    for (size_t fd = 0; fd < tester_streams.size(); ++fd)
        EXPECT_FALSE(names_a_pseudo_terminal(tester_streams[fd])) << "tester fd " << fd << ": " << tester_streams[fd];
    EXPECT_FALSE(names_a_pseudo_terminal(file_text(program_stdin))) << file_text(program_stdin);
    EXPECT_FALSE(names_a_pseudo_terminal(file_text(plugin_stderr))) << file_text(plugin_stderr);
    if (GetParam().has_output) {
        EXPECT_NE(result.out.find("Report type : progress, Progress : 0.500000,\n"), std::string::npos) << result.out;
    }
    if (GetParam().has_error) {
        EXPECT_NE(result.err.find("*** Output read from plugin : [P 0.5]\r\n"), std::string::npos) << result.err;
    }
    for (const auto& path : {program_stdin, plugin_stderr, plugin_input})
        std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, TesterWithoutStreams, testing::ValuesIn(CLOSED_STREAMS));

// With standard input, output and error open and no other descriptor, a
// limit of 4 leaves room for one master, 5 for pair A alone, 6 for pair A
// and a master.
class TesterWithoutPseudoTerminal : public testing::TestWithParam<int> {};

TEST_P(TesterWithoutPseudoTerminal, SaysSoAndEndsWithStatusOne)
{
    const auto marker = scratch_path("started");
    const std::string touch = "touch " + marker.string();
    const std::string command = "ulimit -n " + std::to_string(GetParam()) + "; " + tester_command(touch, touch);
    WatchedRun watched;
    ASSERT_TRUE(start_watched(command, "", &watched));
    const ProcessRun run = finish_watched(&watched);
    EXPECT_TRUE(exited_with(run.status, 1)) << run.status << " " << run.err;
    EXPECT_EQ(run.err.rfind("Error : Cannot open pty/tty pair (", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a child was started";
    std::filesystem::remove(marker);
}

INSTANTIATE_TEST_SUITE_P(Limits, TesterWithoutPseudoTerminal, testing::Values(4, 5, 6));

struct ForkLimit {
    const char* what;
    int processes; // RLIMIT_NPROC, the tester itself included
    const char* failed_call;
};

void PrintTo(const ForkLimit& c, std::ostream* out)
{
    *out << c.what;
}

// The processes, zombies included, whose real user is `uid`.
std::vector<pid_t> processes_of_user(uid_t uid)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        struct stat owner {};
        if (name.find_first_not_of("0123456789") == std::string::npos && stat(entry.path().c_str(), &owner) == 0 &&
            owner.st_uid == uid)
            found.push_back(std::stoi(name));
    }
    return found;
}

class TesterWithoutFork : public testing::TestWithParam<ForkLimit> {};

// root is not held to RLIMIT_NPROC, so the tester runs under a user id of
// this test process's own, on which no other process counts: once the
// tester has ended, no process of that user may be left.
TEST_P(TesterWithoutFork, SaysSoEndsWithStatusOneAndLeavesNoChild)
{
    if (!program_available("setpriv"))
        GTEST_SKIP() << "setpriv (util-linux) is needed to drop to an unprivileged user";
    constexpr int first_free_uid = 61000;
    constexpr int uid_range = 4000;
    const uid_t uid = static_cast<uid_t>(first_free_uid + getpid() % uid_range);
    const std::string user = std::to_string(uid);
    const std::string drop = "setpriv --reuid=" + user + " --regid=" + user + " --clear-groups ";
    if (std::system((drop + "test -x " + shell_quote(VANTREL_TESTER)).c_str()) != 0)
        GTEST_SKIP() << "the tester binary is not executable by an unprivileged user: " << VANTREL_TESTER;

    const auto program_marker = scratch_path("program-started");
    // LeakSanitizer needs a process of its own for its check at exit, which
    // the limit forbids; its setting is ignored without the sanitizer.
    const std::string limited = "export LSAN_OPTIONS=detect_leaks=0; ulimit -u " +
                                std::to_string(GetParam().processes) + "; " +
                                tester_command("exec touch " + program_marker.string(), "exec sleep 600");
    WatchedRun watched;
    ASSERT_TRUE(start_watched("exec " + drop + "bash -c " + shell_quote(limited), "", &watched));
    EXPECT_TRUE(wait_for_end(&watched));
    EXPECT_EQ(processes_of_user(uid), std::vector<pid_t>{}) << "the tester left a child behind";
    const ProcessRun run = stop_watched(&watched);
    EXPECT_TRUE(exited_with(run.status, 1)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, std::string("Error : Cannot fork (") + GetParam().failed_call +
                           ": Resource temporarily unavailable)\n");
    EXPECT_FALSE(std::filesystem::exists(program_marker)) << "the program was started";
    std::filesystem::remove(program_marker);
}

INSTANTIATE_TEST_SUITE_P(Limits, TesterWithoutFork,
                         testing::Values(ForkLimit{"no keeper", 1, "posix_spawn"}, ForkLimit{"no plugin", 2, "fork"},
                                         ForkLimit{"no program", 3, "fork"}));

struct UnrunnableCommand {
    const char* what;
    const char* command;
    const char* shell_says;
};

void PrintTo(const UnrunnableCommand& c, std::ostream* out)
{
    *out << c.what;
}

const UnrunnableCommand UNRUNNABLE_COMMANDS[] = {
    {"not found", "no-such-command-vantrel", "/bin/bash: line 1: no-such-command-vantrel: command not found"},
    {"not executable", "/dev/null", "/bin/bash: line 1: /dev/null: Permission denied"},
    {"syntax error", "echo \"unclosed", "/bin/bash: -c: line 1: unexpected EOF while looking for matching"},
};

class UnrunnableCommands : public testing::TestWithParam<UnrunnableCommand> {};

// Turns each line of input into a warning report, so the tester shows it.
constexpr const char* WARN_EACH_LINE =
    "while read -r line; do printf '[W \"%s\"]\\n' \"${line%$'\\r'}\"; done";

bool starts_a_line(std::string_view text, std::string_view needle)
{
    return text.rfind(needle, 0) == 0 || text.find("\n" + std::string(needle)) != std::string_view::npos;
}

// The tester, ended by itself once the run is over.
Launch until_exit(std::string_view program, std::string_view plugin)
{
    return Launch{.argv = {VANTREL_TESTER, "--until-exit", std::string(program), std::string(plugin)}};
}

TEST_P(UnrunnableCommands, ProgramsShellMessageGoesThroughThePlugin)
{
    const ProcessRun run = run_to_end(until_exit(GetParam().command, WARN_EACH_LINE));
    EXPECT_NE(run.out.find(std::string("Report type : warning,\nMsg : ") + GetParam().shell_says),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(starts_a_line(run.err, GetParam().shell_says))
        << "the program's standard error is pair A, not the tester's: " << run.err;
    EXPECT_TRUE(exited_with(run.status, 2)) << "a failed program makes no clean run: " << run.status;
}

TEST_P(UnrunnableCommands, PluginsShellMessageGoesToTheTestersError)
{
    const ProcessRun run = run_to_end(until_exit("echo x.wav: 10% complete", GetParam().command));
    EXPECT_EQ(run.err.rfind(GetParam().shell_says, 0), 0u) << run.err;
    EXPECT_EQ(count_of(run.out, "Report type : "), 0) << run.out;
    EXPECT_TRUE(exited_with(run.status, 2)) << run.status;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnrunnableCommands, testing::ValuesIn(UNRUNNABLE_COMMANDS));

} // namespace
