// SPDX-License-Identifier: MIT
// Runs through the library as a host makes them: real encoders and their
// plugins, and shell stand-ins where a fault must be made.
#include "host_encoders.h"
#include "lib_run_follow.h"
#include "process_harness.h"
#include "tester_output.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plugins are found on PATH, as a host's are.
void put_plugins_on_path()
{
    const std::string dir = VANTREL_PLUGIN_DIR;
    const char* path = std::getenv("PATH");
    if (path == nullptr || std::string(path).find(dir + ":") != 0)
        setenv("PATH", (dir + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
}

[[nodiscard]] vantrel_run* start(const Argv& encoder, const Argv& plugin, unsigned short columns = 0)
{
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.pointers.data();
    options.plugin_argv = plugin.pointers.data();
    options.columns = columns;
    vantrel_run* run = nullptr;
    EXPECT_EQ(vantrel_run_start(&options, &run), 0) << encoder.words[0] << ": " << std::strerror(errno);
    return run;
}

Argv table_plugin(const std::string& encoder)
{
    vantrel_plugin row{};
    EXPECT_EQ(vantrel_plugin_find(nullptr, encoder.c_str(), &row), 0) << encoder;
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
    EXPECT_EQ(vantrel_plugin_argv(&row, argv.data(), argv.size()), 0);
    std::vector<std::string> words;
    for (size_t i = 0; argv[i] != nullptr; ++i)
        words.emplace_back(argv[i]);
    return Argv(words);
}

class RealEncoder : public testing::TestWithParam<EncoderCase> {
protected:
    void SetUp() override { put_plugins_on_path(); }
    TempFolder folder;
};

TEST_P(RealEncoder, ReportsRiseToWhereTheEncoderEnded)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    SKIP_WITHOUT_SOX();
    const std::string in = make_wav(folder, c.seconds);
    ASSERT_FALSE(in.empty());
    const RunResult run = follow(start(Argv(encoder_words(c, in, folder.file("out"))), table_plugin(c.encoder)));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.outcome.exit_status, 0) << run.encoder_lines;
    EXPECT_EQ(run.rejected, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_FALSE(run.outcome.plugin_failed);
    // A plugin that ends by itself at the end of its input has reported the
    // encoder's closing line; one that had to be stopped, its last figure.
    EXPECT_TRUE(valid_rising_progress(run.progress, run.outcome.plugin_stopped ? 0.5 : 1.0));
    EXPECT_EQ(run.outcome.last.kind, VANTREL_PROGRESS);
    EXPECT_EQ(run.outcome.last.progress, run.progress.back());
}

TEST_P(RealEncoder, MissingInputGivesTheEncodersErrorAndStatus)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    const std::string in = folder.file("missing.wav");
    const std::vector<std::string> words = encoder_words(c, in, folder.file("out"));
    std::string alone;
    for (const std::string& word : words)
        alone += shell_quote(word) + " ";
    const int status = std::system((alone + ">/dev/null 2>&1 </dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 0);

    const RunResult run = follow(start(Argv(words), table_plugin(c.encoder)));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.outcome.exit_status, WEXITSTATUS(status));
    EXPECT_EQ(run.outcome.signal, 0);
    EXPECT_NE(run.encoder_lines.find("missing.wav"), std::string::npos) << run.encoder_lines;
}

INSTANTIATE_TEST_SUITE_P(Encoders, RealEncoder, testing::ValuesIn(ENCODER_CASES),
                         [](const testing::TestParamInfo<EncoderCase>& param) { return param.param.encoder; });

class Runs : public testing::Test {
protected:
    void SetUp() override { put_plugins_on_path(); }
    TempFolder folder;
};

// Waits for the run's first progress report.
[[nodiscard]] bool first_progress(vantrel_run* run)
{
    return wait_until([run] {
        vantrel_report report{};
        pollfd ready{vantrel_run_fd(run), POLLIN, 0};
        poll(&ready, 1, 100);
        while (vantrel_run_next(run, &report, nullptr, 0) == VANTREL_RUN_REPORT) {
            if (report.kind == VANTREL_PROGRESS)
                return true;
        }
        return false;
    });
}

// A stand-in encoder that reports for ever and shrugs off SIGTERM, so that
// only the keeper's SIGKILL ends it.
const Argv ENDLESS_ENCODER({"/bin/sh", "-c",
                            "trap '' TERM; i=0; while :; do echo \"x: $((i % 100))% complete\"; "
                            "i=$((i + 1)); sleep 0.01; done"});

// The run's keeper: the test's child that is the encoder's parent.
[[nodiscard]] pid_t keeper_of(const vantrel_run* run)
{
    for (const pid_t child : children_of(getpid())) {
        for (const pid_t grandchild : children_of(child)) {
            if (grandchild == vantrel_run_encoder_pid(run))
                return child;
        }
    }
    return -1;
}

TEST_F(Runs, CancelAsksAndTheEndComesThroughTheDescriptor)
{
    vantrel_run* run = start(ENDLESS_ENCODER, table_plugin("flac"));
    ASSERT_NE(run, nullptr);
    const pid_t encoder = vantrel_run_encoder_pid(run);
    const pid_t plugin = vantrel_run_plugin_pid(run);
    const int fd = vantrel_run_fd(run);
    ASSERT_TRUE(first_progress(run));
    // A stopped keeper ends nothing: a cancel that waited for the end would
    // not return until the keeper went on.
    const pid_t keeper = keeper_of(run);
    ASSERT_GT(keeper, 0);
    ASSERT_EQ(kill(keeper, SIGSTOP), 0);
    std::atomic<int> cancelled{-2};
    std::thread asker([&] { cancelled = vantrel_run_cancel(run); });
    const bool returned = wait_until([&] { return cancelled != -2; });
    kill(keeper, SIGCONT);
    asker.join();
    EXPECT_TRUE(returned) << "the cancel waited for the keeper";
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(vantrel_run_cancel(run), 0) << "asking again";
    const RunResult result = follow_to_end(run);
    EXPECT_TRUE(result.ended);
    EXPECT_TRUE(result.progress.empty()) << "a report handed out after the cancel";
    EXPECT_TRUE(result.outcome.cancelled);
    EXPECT_EQ(result.outcome.signal, SIGKILL);
    EXPECT_EQ(vantrel_run_fd(run), fd);
    EXPECT_EQ(vantrel_run_cancel(run), -1);
    EXPECT_EQ(errno, EALREADY);
    EXPECT_EQ(vantrel_run_next(run, nullptr, nullptr, 0), VANTREL_RUN_ENDED);
    // Ended and reaped: gone from /proc, not even a zombie.
    for (const pid_t pid : {encoder, plugin, keeper})
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << pid;
    EXPECT_TRUE(children_of(getpid()).empty());
    vantrel_run_free(run);
}

// A worker thread follows each run while the interface's thread cancels it:
// the cancel may come at any point of the following, the end among them.
TEST_F(Runs, CancelFromAnotherThreadWhileOneFollows)
{
    constexpr int RUNS = 10;
    for (int i = 0; i < RUNS; ++i) {
        vantrel_run* run = start(ENDLESS_ENCODER, table_plugin("flac"));
        ASSERT_NE(run, nullptr);
        std::atomic<int> reported{-1};
        RunResult result;
        std::thread follower([&] {
            // The first report is taken here, as any other, in this thread.
            reported = first_progress(run) ? 1 : 0;
            result = follow_to_end(run);
        });
        // first_progress gives up in time by itself.
        while (reported == -1)
            std::this_thread::yield();
        EXPECT_EQ(reported, 1);
        for (int ask = 0; ask <= i % 3; ++ask)
            EXPECT_EQ(vantrel_run_cancel(run), 0);
        follower.join();
        EXPECT_TRUE(result.ended);
        EXPECT_TRUE(result.outcome.cancelled);
        vantrel_run_free(run);
    }
    EXPECT_TRUE(children_of(getpid()).empty());
}

TEST_F(Runs, SixteenRunsFromSixteenThreadsAllEndRight)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    SKIP_WITHOUT_SOX();
    const std::string in = make_wav(folder, 30);
    ASSERT_FALSE(in.empty());
    constexpr int RUNS = 16;
    std::array<RunResult, RUNS> results{};
    std::vector<std::thread> threads;
    for (int i = 0; i < RUNS; ++i) {
        threads.emplace_back([&, i] {
            const Argv encoder({"flac", "-f", "-o", folder.file("out" + std::to_string(i) + ".flac"), in});
            results[static_cast<size_t>(i)] = follow(start(encoder, table_plugin("flac")));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const RunResult& run : results) {
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.outcome.exit_status, 0) << run.encoder_lines;
        EXPECT_EQ(run.rejected, 0);
        for (const double p : run.progress)
            EXPECT_TRUE(p >= 0.0 && p <= 1.0) << p;
    }
    EXPECT_TRUE(children_of(getpid()).empty());
}

// Stand-ins for an encoder and a plugin that misbehave.
struct FaultCase {
    const char* name;
    const char* encoder;
    const char* plugin;
    int exit_status;
    int signal;
    bool plugin_failed;
    bool plugin_stopped;
};

const FaultCase FAULT_CASES[] = {
    {"PluginCrashes", "for i in 1 2 3 4 5; do echo \"x: $i% complete\"; sleep 0.1; done", "kill -SEGV $$", 0, 0,
     true, false},
    {"PluginNeverPrints", "echo 'x: 50% complete'", "exec sleep 600", 0, 0, false, true},
    {"PluginIgnoresSigterm", "echo 'x: 50% complete'", "trap '' TERM; sleep 600 & wait; sleep 600", 0, 0, false, true},
    {"PluginFailsAtOnce", "echo 'x: 50% complete'; sleep 0.2", "exit 3", 0, 0, true, false},
    {"EncoderKilled", "kill -TERM $$", "cat >/dev/null", -1, SIGTERM, false, false},
    {"EncoderFails", "echo 'cannot read the input'; exit 4", "cat >/dev/null", 4, 0, false, false},
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, TheRunStillEndsAndSaysHow)
{
    const FaultCase& c = GetParam();
    const RunResult run = follow(start(Argv({"/bin/sh", "-c", c.encoder}), Argv({"/bin/sh", "-c", c.plugin})));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.outcome.exit_status, c.exit_status);
    EXPECT_EQ(run.outcome.signal, c.signal);
    EXPECT_EQ(run.outcome.plugin_failed != 0, c.plugin_failed);
    EXPECT_EQ(run.outcome.plugin_stopped != 0, c.plugin_stopped);
    EXPECT_TRUE(children_of(getpid()).empty());
    if (c.exit_status == 4) {
        EXPECT_EQ(run.encoder_lines, "cannot read the input\n");
    }
}

INSTANTIATE_TEST_SUITE_P(StandIns, Faults, testing::ValuesIn(FAULT_CASES),
                         [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

TEST_F(Runs, TheEncodersTerminalHasAWindowSize)
{
    for (const auto& [columns, expected] : {std::pair{0, "24 80\n"}, {132, "24 132\n"}}) {
        const RunResult run = follow(start(Argv({"/bin/sh", "-c", "stty size <&2; exit 1"}), Argv({"cat"}),
                                           static_cast<unsigned short>(columns)));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.encoder_lines, expected);
    }
}

TEST_F(Runs, ReportsOfAStandInPluginArriveInOrderWithTheLastKept)
{
    const RunResult run = follow(start(Argv({"/bin/sh", "-c", "echo encoding"}),
                                       Argv({"/bin/sh", "-c",
                                             "printf '[P 0.25]\\n[W \"low disk\"]\\nnoise\\n[P 0.5 \"half\"]\\n"
                                             "[E \"gave up\"]\\n[P 0.75]'"})));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.progress, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(run.messages, (std::vector<std::string>{"low disk", "gave up"}));
    EXPECT_EQ(run.rejected, 1);
    EXPECT_EQ(run.outcome.last.kind, VANTREL_PROGRESS);
    EXPECT_EQ(run.outcome.last.progress, 0.75); // a last line without its newline counts too
}

// A plugin that falls behind loses the oldest output, in whole records,
// never the newest: its last report is where the encoder ended.
TEST_F(Runs, ASlowPluginGetsTheNewestOutputInWholeRecords)
{
    constexpr int LINES = 100000; // far more than the backlog and the socket hold
    const std::string done = folder.file("done");
    const RunResult run = follow(start(
        Argv({"/bin/sh", "-c", "seq -f 'line %.0f' " + std::to_string(LINES) + "; echo last; touch " + done}),
        Argv({"/bin/sh", "-c",
              "while [ ! -e " + done + " ]; do sleep 0.05; done; tr -d '\\r' | sed 's/.*/[W \"&\"]/'"})));
    ASSERT_TRUE(run.ended);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_EQ(run.messages.back(), "last");
    EXPECT_LT(run.messages.size(), static_cast<size_t>(LINES)) << "nothing was dropped: the test shows nothing";
    long previous = 0;
    for (size_t i = 0; i + 1 < run.messages.size(); ++i) {
        const std::string& message = run.messages[i];
        ASSERT_EQ(message.rfind("line ", 0), 0U) << "a record was split: " << message;
        const long number = std::stol(message.substr(5));
        EXPECT_GT(number, previous) << "out of order";
        previous = number;
    }
    EXPECT_EQ(run.rejected, 0);
}

// True while a process of the plugin's is blocked writing its output.
[[nodiscard]] bool plugin_held_up(pid_t plugin)
{
    std::vector<pid_t> processes = descendants_of(plugin);
    processes.push_back(plugin);
    for (const pid_t pid : processes) {
        std::string wait_channel;
        std::ifstream("/proc/" + std::to_string(pid) + "/wchan") >> wait_channel;
        if (wait_channel.ends_with("pipe_write")) // anon_pipe_write on later kernels
            return true;
    }
    return false;
}

// A host that does not read for a while (a dialog open, a busy loop) holds
// up the plugin's output; the plugin is not late for it, and nothing it
// writes is lost, its last report least of all.
TEST_F(Runs, AHostThatReadsSlowlyLosesNoneOfThePluginsReports)
{
    constexpr int REPORTS = 200000; // far more than the pipe and the socket hold
    vantrel_run* run = start(Argv({"/bin/sh", "-c", "exit 4"}),
                             Argv({"/bin/sh", "-c",
                                   "yes '[P 0.5]' | head -n " + std::to_string(REPORTS) +
                                       "; cat >/dev/null; echo '[P 1.0]'"}));
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(wait_until([&] { return plugin_held_up(vantrel_run_plugin_pid(run)); }));
    // The host's pause, longer than a plugin's grace after its input ends.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const RunResult result = follow(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.outcome.exit_status, 4);
    EXPECT_FALSE(result.outcome.plugin_stopped);
    EXPECT_FALSE(result.outcome.plugin_failed);
    EXPECT_EQ(result.progress.size(), static_cast<size_t>(REPORTS) + 1);
    ASSERT_FALSE(result.progress.empty());
    EXPECT_EQ(result.progress.back(), 1.0);
}

// An encoder that floods its terminal faster than the plugin reads, then
// says its last: whatever had to go of the flood, the tail is what a host
// needs, and no record that the encoder never wrote may come of what went.
struct BurstCase {
    const char* name;
    const char* burst; // shell words writing the flood
};

const BurstCase BURST_CASES[] = {
    {"Records160kB", "yes 'x.wav: 33% complete, ratio=0.500' | tr '\\n' '\\r' | head -c 163840"},
    {"Records1MB", "yes 'x.wav: 34% complete, ratio=0.500' | tr '\\n' '\\r' | head -c 1048576"},
    {"OneLine300kB", "printf 'x.wav: 3'; head -c 307200 /dev/zero | tr '\\0' '5'; printf '%% complete\\n'"},
};

void PrintTo(const BurstCase& c, std::ostream* out)
{
    *out << c.name;
}

class Burst : public testing::TestWithParam<BurstCase> {
protected:
    void SetUp() override { put_plugins_on_path(); }
};

// The last lines after each flood: a warning and the closing line, which
// gives 1.0; or an error and the closing line, after which the last figure
// stands, since the file the encoder closed is not whole.
struct BurstTail {
    const char* word; // flac's word for the kind
    const char* message;
    bool reaches_end;
};

const BurstTail BURST_TAILS[] = {
    {"WARNING", "the disk is nearly full", true},
    {"ERROR", "the disk is on fire", false},
};

TEST_P(Burst, TheLastLinesAlwaysComeThrough)
{
    constexpr int RUNS = 20;
    for (const BurstTail& tail : BURST_TAILS) {
        const std::string encoder = std::string("printf 'x.wav: 10% complete, ratio=0.500\\r'; ") +
                                    GetParam().burst + "; printf '\\n" + tail.word + ": x.wav: " + tail.message +
                                    "\\nx.wav: wrote 4000 bytes, ratio=0.500\\n'";
        for (int i = 0; i < RUNS; ++i) {
            const RunResult run = follow(start(Argv({"/bin/sh", "-c", encoder}), table_plugin("flac")));
            ASSERT_TRUE(run.ended);
            EXPECT_EQ(run.rejected, 0) << "run " << i;
            ASSERT_EQ(run.messages.size(), 1U) << "run " << i << ": " << testing::PrintToString(run.messages);
            EXPECT_NE(run.messages[0].find(tail.message), std::string::npos) << run.messages[0];
            EXPECT_EQ(run.outcome.last.kind == VANTREL_PROGRESS && run.outcome.last.progress == 1.0,
                      tail.reaches_end)
                << "run " << i << " after the " << tail.word;
            // Only figures the encoder wrote: 10 %, the flood's, the end.
            for (const double p : run.progress)
                EXPECT_TRUE(p == 0.10 || p == 0.33 || p == 0.34 || p == 1.0) << "run " << i << ": " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Floods, Burst, testing::ValuesIn(BURST_CASES),
                         [](const testing::TestParamInfo<BurstCase>& param) { return param.param.name; });

TEST_F(Runs, AProgramThatCannotStartIsRefusedAndLeavesNothing)
{
    for (const auto& [encoder, plugin] : {std::pair{"/nonexistent/encoder", "cat"}, {"true", "/nonexistent/plugin"}}) {
        const Argv encoder_argv({encoder});
        const Argv plugin_argv({plugin});
        vantrel_run_options options{};
        options.size = sizeof options;
        options.encoder_argv = encoder_argv.pointers.data();
        options.plugin_argv = plugin_argv.pointers.data();
        vantrel_run* run = nullptr;
        errno = 0;
        EXPECT_EQ(vantrel_run_start(&options, &run), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_TRUE(children_of(getpid()).empty());
    }
}

} // namespace
