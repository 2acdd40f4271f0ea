// SPDX-License-Identifier: MIT
// The core through the real plugin binaries: what each prints for its
// input through a pipe, how it ends (at the end of a pipe, at EIO on a
// terminal, on a failed read), what comes while it rests in each seat of
// its input, --help and --version, a writer faster than any encoder, and a
// report under the tester.
#include "process_harness.h"
#include "registry.h"
#include "tester_gates.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::literals;

// A file holding `bytes`, removed at the end of the test program.
class InputFile {
public:
    explicit InputFile(std::string_view bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("vantrel-core-input-" + std::to_string(getpid()) + "-" + std::to_string(next_++)))
    {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~InputFile() { std::filesystem::remove(path_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::string path() const { return path_.string(); }

private:
    static inline int next_ = 0;
    std::filesystem::path path_;
};

struct PipeCase {
    const char* what;
    std::vector<std::string> argv;
    std::string_view input;
    std::string_view output;
    int status;
};

void PrintTo(const PipeCase& c, std::ostream* out)
{
    *out << c.what;
}

const PipeCase PIPE_CASES[] = {
    {"flac: a figure whose record the end of input completes", {VANTREL_PLUGIN_FLAC},
     "track01.wav: 42% complete, ratio=0.482", "[F 1 0 \"track01.wav\"]\n[P 0.420000]\n", 0},
    {"flac: a whole run in one read gives its end", {VANTREL_PLUGIN_FLAC},
     "x.wav: 8% complete\b\b\b\b16% complete\b\b\b\bwrote 1 bytes, ratio=0.481\r\n",
     "[F 1 0 \"x.wav\"]\n[P 1.000000]\n", 0},
    {"flac: a command of two files, their count given", {VANTREL_PLUGIN_FLAC, "2"},
     "a.wav: 50% complete\b\b\b\bwrote 1 bytes, ratio=0.481\r\n\b\bb.wav: 50% complete\b\b\b\bwrote 1 bytes\r\n",
     "[F 1 2 \"a.wav\"]\n[P 0.500000]\n[F 2 2 \"b.wav\"]\n[P 1.000000]\n", 0},
    {"flac: a bad count of files, then records unreported", {VANTREL_PLUGIN_FLAC, "two"}, "a.wav: 50% complete\r\n",
     "[E \"input count \\\"two\\\" is not a whole number; usage: Vantrel_plugin-flac [INPUTS\\]\"]\n", 0},
    {"flac: an error", {VANTREL_PLUGIN_FLAC}, "\r\nERROR: can't open input file missing.wav: No such file\r\n",
     "[F 1 0 \"missing.wav\"]\n[E \"ERROR: can't open input file missing.wav: No such file\"]\n", 0},
    {"flac: nothing at all", {VANTREL_PLUGIN_FLAC}, "", "", 0},
    {"musepack: the start report alone", {VANTREL_PLUGIN_MUSEPACK}, "", "[P 0.00]\n", 0},
    {"musepack: the start report, then the error in colour", {VANTREL_PLUGIN_MUSEPACK},
     "\r\x1b[33;41;1mERROR\x1b[0m: Unable to read or decode: 'x.wav'\r\n",
     "[P 0.00]\n[E \"ERROR: Unable to read or decode: 'x.wav'\"]\n", 0},
    {"toolame: the newest counter", {VANTREL_PLUGIN_TOOLAME, "x", "400"}, "[ 100]\r[ 110]\r[ 120]\r",
     "[P 0.300000]\n", 0},
    {"toolame: a bad total, then counters unreported", {VANTREL_PLUGIN_TOOLAME, "x", "none"}, "[ 100]\r",
     "[E \"total frame count \\\"none\\\" is not a number above 0; TOTAL_FRAMES is the samples per channel "
     "divided by 1152, rounded up\"]\n",
     0},
    {"sox: a status line", {VANTREL_PLUGIN_SOX}, "\rIn:42.0% 00:00:01.00 [00:00:01.00] Out:44.1k", "[P 0.420000]\n",
     0},
};

class CoreOnPipe : public testing::TestWithParam<PipeCase> {};

TEST_P(CoreOnPipe, PrintsExactlyTheseReportsAndEndsAtTheEndOfInput)
{
    const PipeCase& c = GetParam();
    const InputFile input(c.input);
    const ProcessRun run = run_to_end({.argv = c.argv, .input_file = input.path()});
    EXPECT_EQ(run.out, c.output);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.status) << run.status;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreOnPipe, testing::ValuesIn(PIPE_CASES));

// Every plugin of the registry.
std::vector<std::string> plugin_paths()
{
    std::vector<std::string> paths;
    for (const RegistryRow& row : registry_rows())
        paths.push_back(VANTREL_PLUGIN_BUILD_DIR "/" + std::string(row.plugin.program));
    return paths;
}

const std::vector<std::string> PLUGINS = plugin_paths();

std::string program_name(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The one program of every plugin, called by a name no plugin has, runs
// none: it names the plugins' programs and fails with a usage status.
TEST(CoreOptions, TheProgramCalledByNoPluginsNameSaysWhichThereAre)
{
    const ProcessRun run = run_to_end({.argv = {VANTREL_PLUGIN_BUILD_DIR "/vantrel-plugin", "--version"}});
    EXPECT_EQ(run.out, "");
    for (const RegistryRow& row : registry_rows())
        EXPECT_NE(run.err.find(" " + std::string(row.plugin.program)), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("vantrel-plugin: no plugin of that name")) << run.err;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
}

TEST(CoreOptions, EveryPluginAnswersHelpAndVersion)
{
    for (const std::string& plugin : PLUGINS) {
        const ProcessRun help = run_to_end({.argv = {plugin, "--help"}});
        EXPECT_TRUE(help.out.starts_with("usage: " + program_name(plugin))) << help.out;
        EXPECT_TRUE(WIFEXITED(help.status) && WEXITSTATUS(help.status) == 0) << help.status;
        const ProcessRun version = run_to_end({.argv = {plugin, "--version"}});
        EXPECT_EQ(version.out, program_name(plugin) + " " VANTREL_VERSION "\n");
        EXPECT_TRUE(WIFEXITED(version.status) && WEXITSTATUS(version.status) == 0) << version.status;
    }
}

TEST(CoreInput, AFailedReadIsReportedAndEndsWithStatusOne)
{
    // A directory opens for reading, but a read of it fails with EISDIR.
    const ProcessRun run = run_to_end({.argv = {VANTREL_PLUGIN_FLAC}, .input_file = "/"});
    EXPECT_EQ(run.out, "[E \"read: Is a directory\"]\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
}

// Megabytes of counters, far faster than any encoder writes, then the end of
// the run: the plugin takes them all and still reports the end.
TEST(CoreInput, AWriterFasterThanAnyEncoderIsFollowedToItsEnd)
{
    const ProcessRun run =
        run_to_end({.argv = {VANTREL_PLUGIN_TOOLAME, "x", "400"},
                    .input_command = "yes '[ 100]' | head -c 8000000; printf 'Hit end of audio data\\r\\n'"});
    EXPECT_EQ(run.out, "[P 0.250000]\n[P 1.000000]\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

// Starts `program` with `input` as its standard input and `output` as its
// standard output; the child closes `others`. Returns its pid, or -1.
pid_t start_plugin(const char* program, int input, int output, std::initializer_list<int> others)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    for (const int fd : others)
        posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// The plugin reads the master of a pseudo-terminal whose slave the encoder
// held: once the slave closes, a read gives EIO, which ends the input.
TEST(CoreInput, EioOnATerminalEndsTheInput)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = start_plugin(VANTREL_PLUGIN_FLAC, master, out[1], {slave});
    ASSERT_GT(pid, 0);
    close(master);
    close(out[1]);
    constexpr std::string_view record = "x.wav: 42% complete, ratio=0.482\b";
    ASSERT_EQ(write(slave, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    close(slave);
    int status = -1;
    EXPECT_TRUE(wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    std::string printed(64, '\0');
    const ssize_t got = read(out[0], printed.data(), printed.size());
    close(out[0]);
    printed.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(printed, "[F 1 0 \"x.wav\"]\n[P 0.420000]\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Reads what `fd` (non-blocking) has until `printed` ends with `wanted`.
bool read_until(int fd, std::string* printed, std::string_view wanted)
{
    return wait_until([&] {
        std::array<char, 256> chunk{};
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got > 0)
            printed->append(chunk.data(), static_cast<size_t>(got));
        return std::string_view(*printed).ends_with(wanted);
    });
}

// A figure that came while the plugin rested after its last report is
// reported once its interval is over, with no more input to wake it: the
// rest ends at the report's deadline. The first figure goes out at once.
TEST(CoreInput, AFigureIsReportedWhenDueWhileTheInputIsSilent)
{
    int in[2];
    int out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe2(out, O_NONBLOCK), 0);
    const pid_t pid = start_plugin(VANTREL_PLUGIN_FLAC, in[0], out[1], {in[1], out[0]});
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(out[1]);
    std::string printed;
    for (const auto& [record, report] : {std::pair{"x.wav: 10% complete\b"sv, "[P 0.100000]\n"sv},
                                         std::pair{"x.wav: 20% complete\b"sv, "[P 0.200000]\n"sv}}) {
        ASSERT_EQ(write(in[1], record.data(), record.size()), static_cast<ssize_t>(record.size()));
        EXPECT_TRUE(read_until(out[0], &printed, report)) << printed;
    }
    close(in[1]);
    int status = -1;
    EXPECT_TRUE(wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    close(out[0]);
    EXPECT_EQ(printed, "[F 1 0 \"x.wav\"]\n[P 0.100000]\n[P 0.200000]\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A pipe the plugin reads is grown to a quarter megabyte, so that it holds
// all that a fast encoder writes while the plugin rests until its next
// report; one that holds more already is left as it is.
TEST(CoreInput, ThePipeItReadsHoldsAQuarterMegabyteOrMore)
{
    for (const int given : {65536, 1 << 20}) {
        int in[2];
        int out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe2(out, O_NONBLOCK), 0);
        ASSERT_EQ(fcntl(in[1], F_SETPIPE_SZ, given), given);
        const pid_t pid = start_plugin(VANTREL_PLUGIN_FLAC, in[0], out[1], {in[1], out[0]});
        ASSERT_GT(pid, 0);
        close(in[0]);
        close(out[1]);
        constexpr std::string_view record = "x.wav: 10% complete\b";
        ASSERT_EQ(write(in[1], record.data(), record.size()), static_cast<ssize_t>(record.size()));
        std::string printed;
        EXPECT_TRUE(read_until(out[0], &printed, "[P 0.100000]\n")) << printed;
        EXPECT_EQ(fcntl(in[1], F_GETPIPE_SZ), std::max(given, 262144)) << given;
        close(in[1]);
        int status = -1;
        EXPECT_TRUE(wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
        close(out[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// The ends of an input the plugin reads, [0] its own and [1] the writer's,
// as each seat gives it one: a pipe, a socket (which a host may give), and a
// pseudo-terminal's master whose slave the writer holds.
struct InputSeat {
    const char* what;
    int (*open_ends)(std::array<int, 2>* ends);
};

void PrintTo(const InputSeat& seat, std::ostream* out)
{
    *out << seat.what;
}

int open_pipe(std::array<int, 2>* ends)
{
    return pipe2(ends->data(), O_CLOEXEC);
}

int open_socket(std::array<int, 2>* ends)
{
    return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends->data());
}

int open_terminal(std::array<int, 2>* ends)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    *ends = {master, open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)};
    return (*ends)[1] < 0 ? -1 : 0;
}

const InputSeat INPUT_SEATS[] = {{"pipe", open_pipe}, {"socket", open_socket}, {"terminal", open_terminal}};

class CoreRest : public testing::TestWithParam<InputSeat> {};

// After its first report the plugin rests until the next is due. A warning
// in that rest reaches the host while the encoder still runs; the closing
// line and the encoder's exit in the next give the 1.0 and the plugin's
// end, with nothing lost, in every seat.
TEST_P(CoreRest, WhatComesInARestIsReportedAndTheEndOfInputEndsIt)
{
    std::array<int, 2> in{-1, -1};
    ASSERT_EQ(GetParam().open_ends(&in), 0);
    int out[2];
    ASSERT_EQ(pipe2(out, O_NONBLOCK | O_CLOEXEC), 0);
    const pid_t pid = start_plugin(VANTREL_PLUGIN_FLAC, in[0], out[1], {});
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(out[1]);
    std::string printed;
    constexpr std::string_view figure = "x.wav: 10% complete\b";
    ASSERT_EQ(write(in[1], figure.data(), figure.size()), static_cast<ssize_t>(figure.size()));
    EXPECT_TRUE(read_until(out[0], &printed, "[P 0.100000]\n")) << printed;
    constexpr std::string_view warning = "\r\nWARNING: x.wav has an unknown chunk\r\n";
    ASSERT_EQ(write(in[1], warning.data(), warning.size()), static_cast<ssize_t>(warning.size()));
    EXPECT_TRUE(read_until(out[0], &printed, "[W \"WARNING: x.wav has an unknown chunk\"]\n")) << printed;
    constexpr std::string_view closing = "wrote 1 bytes, ratio=0.481\r\n";
    ASSERT_EQ(write(in[1], closing.data(), closing.size()), static_cast<ssize_t>(closing.size()));
    close(in[1]);
    int status = -1;
    EXPECT_TRUE(wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    EXPECT_TRUE(read_until(out[0], &printed, "[P 1.000000]\n")) << printed;
    close(out[0]);
    EXPECT_EQ(printed,
              "[F 1 0 \"x.wav\"]\n[P 0.100000]\n[W \"WARNING: x.wav has an unknown chunk\"]\n[P 1.000000]\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Seats, CoreRest, testing::ValuesIn(INPUT_SEATS));

struct TesterCase {
    const char* what;
    std::string program;
    std::string plugin;
    std::vector<double> progress;
    bool after_first_report = false; // the program waits until the tester has shown one
};

void PrintTo(const TesterCase& c, std::ostream* out)
{
    *out << c.what;
}

const TesterCase TESTER_CASES[] = {
    // A later figure of flac's, after its backspaces: the first names the file.
    {"flac", "printf '42%% complete, ratio=0.482'", shell_quote(VANTREL_PLUGIN_FLAC), {0.42}},
    {"musepack", "printf '\\r 45.5  128.3 kbps 12.3x\\r'", shell_quote(VANTREL_PLUGIN_MUSEPACK), {0.0, 0.455}, true},
    {"toolame", "printf '[ 100]\\r'", shell_quote(VANTREL_PLUGIN_TOOLAME) + " x 400", {0.25}},
    {"sox", "printf '\\rIn:57.5%% 00:00:02.00'", shell_quote(VANTREL_PLUGIN_SOX), {0.575}},
};

class CoreUnderTester : public GatedTest, public testing::WithParamInterface<TesterCase> {};

// The tester shows one line a poll: a program whose figure must come in a
// poll of its own waits at a gate until the tester has shown the report before.
TEST_P(CoreUnderTester, EachReportReachesTheTesterDecoded)
{
    const TesterCase& c = GetParam();
    WatchedRun watched;
    ASSERT_EQ(start_process(tester_launch((c.after_first_report ? wait_at(1) : "") + c.program, c.plugin), &watched),
              0);
    if (c.after_first_report) {
        EXPECT_TRUE(wait_for_reports(&watched, 1));
        open_gate(1);
    }
    EXPECT_TRUE(wait_for_reports(&watched, static_cast<int>(c.progress.size())));
    const ProcessRun run = stop_watched(&watched);
    EXPECT_EQ(decoded_progress(run.out), c.progress) << run.out << run.err;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreUnderTester, testing::ValuesIn(TESTER_CASES));

} // namespace
