// SPDX-License-Identifier: MIT
// The tester owns its children: however it is ended, none outlives it, and
// each gets only its standard streams and a terminal with a size. Checked
// through /proc, with tiny shell commands as program and plugin.
#include "process_harness.h"
#include "pty_pair.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of this test's own, removed afterwards.
class ScratchDir : public testing::Test {
protected:
    // A command that writes its process id to FILE, then becomes `rest`.
    std::string announcing(const std::string& file, const std::string& rest) const
    {
        return "echo $$ > " + (dir / file).string() + ".tmp && mv " + (dir / file).string() + ".tmp " +
               (dir / file).string() + "; exec " + rest;
    }

    // The process id that announcing() wrote to `file`, once it is there.
    pid_t announced(const std::string& file) const
    {
        if (!wait_for_file(dir / file))
            return -1;
        return static_cast<pid_t>(std::stol(file_text(dir / file)));
    }

    TempFolder scratch;
    const fs::path dir = scratch.path();
};

// Gone for good: ended and reaped, not a zombie waiting for anyone.
bool reaped(pid_t pid)
{
    return !fs::exists("/proc/" + std::to_string(pid));
}

struct Ending {
    const char* what;
    const char* wrapper; // how the tester is started: {} is its command line
    int signal_number;   // sent to the run's leader; 0 for none
    int tester_dies_of;  // the signal the tester ends by
};

void PrintTo(const Ending& c, std::ostream* out)
{
    *out << c.what;
}

class TesterEnded : public ScratchDir, public testing::WithParamInterface<Ending> {};

TEST_P(TesterEnded, EndsAndReapsBothChildrenFirst)
{
    const std::string tester = tester_command(announcing("program", "sleep 600"), announcing("plugin", "sleep 600"));
    std::string command = GetParam().wrapper;
    command.replace(command.find("{}"), 2, tester.substr(std::string("exec ").size()));
    WatchedRun run;
    ASSERT_EQ(start_process(Launch{.shell = "exec " + command}, &run), 0);
    const pid_t program = announced("program");
    const pid_t plugin = announced("plugin");
    ASSERT_GT(program, 0);
    ASSERT_GT(plugin, 0);
    if (GetParam().signal_number != 0)
        kill(run.pid, GetParam().signal_number);
    EXPECT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(reaped(program)) << "the program is left";
    EXPECT_TRUE(reaped(plugin)) << "the plugin is left";
    const ProcessRun result = stop_watched(&run);
    if (GetParam().tester_dies_of != 0) {
        EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == GetParam().tester_dies_of)
            << result.status << "\n" << result.err;
    }
}

const Ending ENDINGS[] = {
    {"kill -TERM", "{}", SIGTERM, SIGTERM},
    {"SIGHUP", "{}", SIGHUP, SIGHUP},
    // timeout sends SIGTERM when its alarm goes off; the alarm is rung here.
    {"timeout", "timeout 600 {}", SIGALRM, 0},
    // head ends after the start message; the tester's next poll writes into
    // a pipe that nobody reads.
    {"| head -1", "{} | head -1", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Ways, TesterEnded, testing::ValuesIn(ENDINGS));

// SIGKILL leaves the tester no time to end anything: its children's keeper
// ends them once the tester's end of its socket has closed.
TEST_F(ScratchDir, ChildrenEndWithATesterKilledOutright)
{
    WatchedRun run;
    ASSERT_EQ(start_process(tester_launch(announcing("program", "sleep 600"), announcing("plugin", "sleep 600")), &run),
              0);
    const pid_t program = announced("program");
    const pid_t plugin = announced("plugin");
    ASSERT_GT(program, 0);
    ASSERT_GT(plugin, 0);
    kill(run.pid, SIGKILL);
    EXPECT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(wait_until([&] { return !pid_alive(program) && !pid_alive(plugin); })) << "a child outlived the tester";
    stop_watched(&run);
}

TEST_F(ScratchDir, CtrlCStillReachesBothChildrenAndTheTesterReapsThem)
{
    // Each child ends on Ctrl-C in its own way, and says so in a file; it
    // gives its process id once its trap is set.
    const auto child = [this](const std::string& name) {
        const std::string said = (dir / (name + ".interrupted")).string();
        const std::string id = (dir / name).string();
        return "trap 'touch " + said + "; exit 0' INT; echo $$ > " + id + ".tmp && mv " + id + ".tmp " + id +
               "; while :; do sleep 0.05; done";
    };
    WatchedRun run;
    ASSERT_EQ(start_process(tester_launch(child("program"), child("plugin")), &run), 0);
    ASSERT_GT(announced("program"), 0);
    ASSERT_GT(announced("plugin"), 0);
    const ProcessRun result = stop_watched(&run);
    EXPECT_TRUE(fs::exists(dir / "program.interrupted"));
    EXPECT_TRUE(fs::exists(dir / "plugin.interrupted"));
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGINT) << result.status;
}

// A command that is a pipeline runs its stages as children of its shell:
// ending the shell alone would leave them.
TEST_F(ScratchDir, TheStagesOfAPipelineEndWithTheirCommand)
{
    const std::string stage = "sh -c " + shell_quote(announcing("stage", "sleep 600"));
    WatchedRun run;
    ASSERT_EQ(start_process(tester_launch(stage + " | cat", announcing("plugin", "sleep 600")), &run), 0);
    const pid_t stage_pid = announced("stage");
    const pid_t plugin = announced("plugin");
    ASSERT_GT(stage_pid, 0);
    ASSERT_GT(plugin, 0);
    kill(run.pid, SIGTERM);
    EXPECT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(wait_until([&] { return !pid_alive(stage_pid) && !pid_alive(plugin); })) << "a stage outlived the tester";
    stop_watched(&run);
}

TEST_F(ScratchDir, AChildThatExitsIsReapedAtTheNextPoll)
{
    WatchedRun run;
    ASSERT_EQ(start_process(tester_launch(announcing("program", "true"), announcing("plugin", "sleep 600")), &run),
              0);
    const pid_t program = announced("program");
    EXPECT_TRUE(wait_until([&] { return reaped(program); })) << "the program stays a zombie";
    // The tester's one child is the keeper of its run.
    const std::vector<pid_t> keeper = children_of(run.pid);
    ASSERT_EQ(keeper.size(), 1U);
    EXPECT_EQ(children_of(keeper[0]), std::vector<pid_t>{announced("plugin")});
    stop_watched(&run);
}

// The tester runs in a session of its own without a controlling terminal,
// as from a daemon or a CI job, where a terminal opened carelessly becomes
// the session's.
TEST_F(ScratchDir, EachChildHoldsOnlyItsStandardStreamsAndNoControllingTerminal)
{
    WatchedRun run;
    const std::string tester = tester_command(announcing("program", "sleep 600"), announcing("plugin", "sleep 600"));
    ASSERT_EQ(start_process(Launch{.shell = "exec setsid -w " + tester.substr(std::string("exec ").size())}, &run), 0);
    const pid_t program = announced("program");
    const pid_t plugin = announced("plugin");
    ASSERT_GT(program, 0);
    ASSERT_GT(plugin, 0);
    EXPECT_TRUE(holds_only_standard_streams(program)) << testing::PrintToString(open_descriptors(program));
    EXPECT_TRUE(holds_only_standard_streams(plugin)) << testing::PrintToString(open_descriptors(plugin));
    for (const pid_t child : {program, plugin}) {
        // Field 7 of /proc/PID/stat, the controlling terminal; 0 for none.
        const std::string stat = file_text("/proc/" + std::to_string(child) + "/stat");
        int terminal = -1;
        std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %*c %*d %*d %*d %d", &terminal);
        EXPECT_EQ(terminal, 0) << "a pair became the controlling terminal of the tester's session";
    }
    // The tester leads a session of its own, out of reach of the run's
    // group: it is ended by its pid, and takes its children with it. It is
    // the parent of their keeper.
    const auto parent_of = [](pid_t pid) {
        const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
        pid_t parent = -1;
        std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %*c %d", &parent);
        return parent;
    };
    const pid_t tester_pid = parent_of(parent_of(program));
    ASSERT_GT(tester_pid, 1);
    kill(tester_pid, SIGTERM);
    EXPECT_TRUE(wait_until([&] { return !pid_alive(tester_pid) && !pid_alive(program) && !pid_alive(plugin); }));
    stop_watched(&run);
}

// Turns each line of input into a warning report, and ends with its input.
constexpr const char* WARN_EACH_LINE =
    "while IFS= read -r line; do printf '[W \"%s\"]\\n' \"${line%$'\\r'}\"; done";

TEST(TesterWindowSize, ProgramSeesEightyColumnsWhenTheTesterHasNoTerminal)
{
    const ProcessRun run = run_to_end(Launch{.argv = {VANTREL_TESTER, "--until-exit", "stty -F /dev/stdout size", WARN_EACH_LINE}});
    EXPECT_NE(run.out.find("Msg : 24 80\n"), std::string::npos) << run.out;
}

TEST(TesterWindowSize, ProgramSeesTheTestersTerminalSize)
{
    PtyPair terminal;
    ProcessError error;
    ASSERT_EQ(open_pty_pair(BSD_PTY_DIR, WindowSize{33, 101}, &terminal, &error), 0) << error.text.data();
    const ProcessRun run = run_to_end(Launch{.argv = {VANTREL_TESTER, "--until-exit", "stty -F /dev/stdout size", WARN_EACH_LINE},
                                             .input_file = ttyname(terminal.slave)});
    close_pty_pair(&terminal);
    EXPECT_NE(run.out.find("Msg : 33 101\n"), std::string::npos) << run.out;
}

} // namespace
