// SPDX-License-Identifier: MIT
// vantrel-run as a user runs it: real encoders on a pipe, JSON, errors,
// signals, and the bar on a terminal.
#include "host_encoders.h"
#include "process_harness.h"
#include "temp_folder.h"
#include "tester_output.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string PATH_WITH_PLUGINS = std::string("PATH=") + VANTREL_PLUGIN_DIR + ":" + std::getenv("PATH");

Launch run_launch(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VANTREL_RUN);
    return Launch{.argv = arguments, .environment = {PATH_WITH_PLUGINS}};
}

std::vector<std::string> with_encoder(std::vector<std::string> options, const std::vector<std::string>& encoder)
{
    options.emplace_back("--");
    options.insert(options.end(), encoder.begin(), encoder.end());
    return options;
}

// Reads each output line as a report; counts the lines that are none.
std::vector<double> progress_lines(std::string_view out, int* invalid)
{
    std::vector<double> values;
    while (!out.empty()) {
        const size_t end = out.find('\n');
        const std::string_view line = out.substr(0, end);
        out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
        vantrel_report report{};
        const int kind = vantrel_read_report(line.data(), line.size(), &report, nullptr, 0);
        if (kind == VANTREL_PROGRESS)
            values.push_back(report.progress);
        else if (kind == VANTREL_REJECTED)
            ++*invalid;
    }
    return values;
}

[[nodiscard]] bool exited_with(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class RunEncoder : public testing::TestWithParam<EncoderCase> {
protected:
    TempFolder folder;
};

TEST_P(RunEncoder, PrintsRisingReportLinesAndEndsWithTheEncodersStatus)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    SKIP_WITHOUT_SOX();
    const std::string in = make_wav(folder, c.seconds);
    ASSERT_FALSE(in.empty());
    const ProcessRun run = run_to_end(run_launch(with_encoder({}, encoder_words(c, in, folder.file("out")))));
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
    int invalid = 0;
    EXPECT_TRUE(valid_rising_progress(progress_lines(run.out, &invalid), 0.5)) << run.out;
    EXPECT_EQ(invalid, 0) << run.out;
}

TEST_P(RunEncoder, MissingInputPassesOnTheEncodersErrorAndStatus)
{
    const EncoderCase& c = GetParam();
    SKIP_WITHOUT(c);
    const std::vector<std::string> words = encoder_words(c, folder.file("missing.wav"), folder.file("out"));
    const ProcessRun alone = run_to_end(Launch{.argv = words});
    ASSERT_TRUE(WIFEXITED(alone.status) && WEXITSTATUS(alone.status) != 0);
    const ProcessRun run = run_to_end(run_launch(with_encoder({}, words)));
    EXPECT_TRUE(exited_with(run.status, WEXITSTATUS(alone.status))) << run.status;
    EXPECT_NE(run.err.find("missing.wav"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Encoders, RunEncoder, testing::ValuesIn(ENCODER_CASES),
                         [](const testing::TestParamInfo<EncoderCase>& param) { return param.param.encoder; });

// A decoder, or flac's tester, which the table maps to its encoder's plugin:
// `encode` makes its input x.EXT from in.wav, `decode` is the command followed.
struct DecoderCase {
    const char* what;
    const char* encode;
    std::vector<std::string> decode;
};

void PrintTo(const DecoderCase& c, std::ostream* out)
{
    *out << c.what;
}

const DecoderCase DECODER_CASES[] = {
    {"flac_decoding", "flac -s -f -o x.flac in.wav", {"flac", "-d", "-f", "-o", "d.wav", "x.flac"}},
    {"flac_testing", "flac -s -f -o x.flac in.wav", {"flac", "-t", "x.flac"}},
    {"lame_decoding", "lame --quiet in.wav x.mp3", {"lame", "--decode", "x.mp3", "d.wav"}},
    {"oggdec", "oggenc -Q -o x.ogg in.wav", {"oggdec", "-o", "d.wav", "x.ogg"}},
    // opusdec prints no share of the whole: its end is its only progress.
    {"opusdec", "opusenc --quiet in.wav x.opus", {"opusdec", "x.opus", "d.wav"}},
    {"wvunpack", "wavpack -q in.wav -o x.wv", {"wvunpack", "-y", "x.wv", "-o", "d.wav"}},
    // mpcdec prints no progress at all, but its last line is its end.
    {"mpcdec", "mpcenc --overwrite in.wav x.mpc", {"mpcdec", "x.mpc", "d.wav"}},
};

class RunDecoder : public testing::TestWithParam<DecoderCase> {
protected:
    TempFolder folder;
};

TEST_P(RunDecoder, IsFollowedToItsEnd)
{
    const DecoderCase& c = GetParam();
    const std::string encoder = c.encode;
    for (const std::string& program : {encoder.substr(0, encoder.find(' ')), c.decode[0]}) {
        if (!program_available(program))
            GTEST_SKIP() << program << " is not installed";
    }
    SKIP_WITHOUT_SOX();
    constexpr int INPUT_SECONDS = 20;
    const std::string wav = make_wav(folder, INPUT_SECONDS);
    ASSERT_FALSE(wav.empty()) << "sox could not make the input";
    std::error_code moved;
    std::filesystem::rename(wav, folder.file("in.wav"), moved);
    ASSERT_FALSE(moved) << moved.message();
    const ProcessRun encoded = run_to_end({.shell = c.encode, .directory = folder.path().string()});
    ASSERT_TRUE(exited_with(encoded.status, 0)) << encoded.err;
    Launch launch = run_launch(with_encoder({}, c.decode));
    launch.directory = folder.path().string();
    const ProcessRun run = run_to_end(launch);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
    int invalid = 0;
    EXPECT_TRUE(valid_rising_progress(progress_lines(run.out, &invalid), 1.0, 1.0)) << run.out;
    EXPECT_EQ(invalid, 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Decoders, RunDecoder, testing::ValuesIn(DECODER_CASES),
                         [](const testing::TestParamInfo<DecoderCase>& param) { return param.param.what; });

class RunProgram : public testing::Test {
protected:
    TempFolder folder;
};

TEST_F(RunProgram, JsonGivesOneObjectPerReportAndOneAtTheEnd)
{
    const std::string plugin = folder.file("plugin.sh");
    std::ofstream(plugin) << "#!/bin/sh\nprintf '[P 0.5]\\n[W \"low disk\"]\\nnoise\\n'\n";
    std::filesystem::permissions(plugin, std::filesystem::perms::owner_all);
    const ProcessRun run = run_to_end(run_launch({"--json", "--plugin", plugin, "--", "true"}));
    EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
    EXPECT_EQ(run.out, "{\"kind\":\"progress\",\"progress\":0.500000}\n"
                       "{\"kind\":\"warning\",\"message\":\"low disk\"}\n"
                       "{\"kind\":\"end\",\"exit_status\":0}\n");
}

TEST_F(RunProgram, AnEncoderEndedByASignalGives128AndTheSignal)
{
    const ProcessRun run = run_to_end(run_launch({"--json", "--plugin", "cat", "--", "sh", "-c", "kill -KILL $$"}));
    EXPECT_TRUE(exited_with(run.status, 128 + SIGKILL)) << run.status;
    EXPECT_EQ(run.out, "{\"kind\":\"end\",\"exit_status\":137,\"signal\":9}\n");
}

TEST_F(RunProgram, TheEncoderReadsVantrelRunsStandardInput)
{
    Launch launch = run_launch({"--plugin", "cat", "--", "sh", "-c", "read line && test \"$line\" = hello"});
    launch.input_command = "echo hello";
    EXPECT_TRUE(exited_with(run_to_end(launch).status, 0));
    launch.input_command = "echo goodbye";
    EXPECT_TRUE(exited_with(run_to_end(launch).status, 1));
}

// With --stdout the encoder's data goes to vantrel-run's standard output,
// byte for byte as the encoder alone writes it, and the reports to standard
// error; without it, a command that writes to standard output is refused.
TEST_F(RunProgram, TheEncodersStandardOutputPassesThroughWholeWithStdout)
{
    const std::vector<std::vector<std::string>> commands = {{"lame", "{in}", "-"},
                                                            {"flac", "-c", "{in}"}};
    for (std::vector<std::string> command : commands) {
        if (!program_available(command[0]))
            GTEST_SKIP() << command[0] << " is not installed";
        const std::string in = make_wav(folder, 3);
        if (in.empty())
            GTEST_SKIP() << "sox could not make an input";
        for (std::string& word : command)
            word = word == "{in}" ? in : word;
        std::string words;
        for (const std::string& word : command)
            words += " " + shell_quote(word);
        const std::string alone = folder.file(command[0] + "-alone");
        const std::string through = folder.file(command[0] + "-through");
        ASSERT_TRUE(exited_with(run_to_end(Launch{.shell = words.substr(1) + " >" + alone}).status, 0));
        const std::string run_command = shell_quote(VANTREL_RUN) + " --stdout --" + words + " >" + through;
        const ProcessRun run = run_to_end(Launch{.shell = run_command, .environment = {PATH_WITH_PLUGINS}});
        EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
        EXPECT_GT(std::filesystem::file_size(alone), 10000U);
        EXPECT_TRUE(exited_with(run_to_end(Launch{.shell = "cmp " + alone + " " + through}).status, 0)) << command[0];
        int invalid = 0;
        EXPECT_TRUE(valid_rising_progress(progress_lines(run.err, &invalid), 0.5)) << run.err;
        // Without --stdout the data would go to the encoder's terminal.
        const ProcessRun refused = run_to_end(Launch{.shell = shell_quote(VANTREL_RUN) + " --" + words + " >" + through,
                                                     .environment = {PATH_WITH_PLUGINS}});
        EXPECT_TRUE(exited_with(refused.status, 2)) << refused.status;
        EXPECT_NE(refused.err.find("give --stdout"), std::string::npos) << refused.err;
    }
}

TEST_F(RunProgram, RefusesABadCommandLineOrAnUnknownEncoder)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"-flac", "x.wav"}, "vantrel-run: unknown option -flac\nusage: vantrel-run "},
        {{"--", "shorten", "x.wav"}, "vantrel-run: no plugin follows shorten in /"},
        {{"--plugin", "cat", "--", "/nonexistent/encoder"},
         "vantrel-run: /nonexistent/encoder: No such file or directory\n"},
    };
    for (const auto& [arguments, error] : cases) {
        const ProcessRun run = run_to_end(run_launch(arguments));
        EXPECT_FALSE(exited_with(run.status, 0));
        EXPECT_EQ(run.err.find(error), 0U) << run.err;
    }
}

// A script as a plugin or an encoder stand-in, made executable.
std::string script(const TempFolder& folder, std::string_view name, std::string_view body)
{
    const std::string path = folder.file(name);
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Every line of --json output parses as JSON in strict UTF-8, whatever the
// encoder printed (Latin-1, stray and cut bytes, a surrogate, controls,
// lines of 100 kB, a character cut where a message is cut) and the
// plugin passed on, and its last lines when it fails. The encoder writes
// each line once the plugin has taken the one before, so that the keeper,
// which lets a plugin that falls far behind lose old lines, keeps them all
// however slowly the shell plugin reads.
TEST_F(RunProgram, JsonLinesAreStrictUtf8WhateverTheEncoderPrints)
{
    if (!program_available("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const std::string taken = shell_quote(folder.file("taken"));
    const std::string encoder = script(folder, "encoder.sh",
                                       "taken() { i=0; while [ ! -e " + taken + ".$1 ] && [ $i -lt 6000 ]; do "
                                       "sleep 0.01; i=$((i+1)); done; }\n"
                                       "printf 'caf\\351 cr\\350me\\n'; taken 1\n"
                                       "printf 'cut \\303\\n'; taken 2\n"
                                       "printf '\\377\\376 bad \\300\\257 \\355\\240\\200\\n'; taken 3\n"
                                       "printf 'ctl \\001\\033[2J\\177 \\302\\233\\n'; taken 4\n"
                                       "head -c 100000 /dev/zero | tr '\\0' '\\351'; echo; taken 5\n"
                                       "yes '\\303\\251' | head -c 100000 | tr -d '\\n'; echo; taken 6\n"
                                       "printf 'last caf\\351\\n'\n"
                                       "exit 1\n");
    // Passes each line on as a warning and an error, and says it has taken it.
    const std::string plugin = script(folder, "plugin.sh",
                                      "n=0\nwhile IFS= read -r line; do printf '[W \"%s\"]\\n[E \"%s\"]\\n' "
                                      "\"$line\" \"$line\"; n=$((n+1)); : >" + taken + ".$n; done\n");
    const std::string out = folder.file("out.json");
    const ProcessRun run = run_to_end(Launch{.shell = shell_quote(VANTREL_RUN) + " --json --plugin " +
                                                      shell_quote(plugin) + " " + shell_quote(encoder) + " >" +
                                                      shell_quote(out)});
    EXPECT_TRUE(exited_with(run.status, 1)) << run.status << run.err;
    const std::string json = file_text(out);
    EXPECT_EQ(count_of(json, "\n"), 15) << json.substr(0, 2000);
    EXPECT_NE(json.find("\"message\":\"caf\\u00e9 cr\\u00e8me"), std::string::npos) << json.substr(0, 2000);
    EXPECT_TRUE(json.ends_with("{\"kind\":\"end\",\"exit_status\":1}\n")) << json.substr(json.size() - 200);
    const ProcessRun parse = run_to_end(Launch{
        .argv = {"python3", "-c",
                 "import json,sys\n"
                 "lines = sys.stdin.buffer.read().decode('utf-8', 'strict').splitlines()\n"
                 "[json.loads(line) for line in lines]\n"
                 "print(len(lines))\n"},
        .input_file = out});
    EXPECT_TRUE(exited_with(parse.status, 0)) << parse.err;
    EXPECT_EQ(parse.out, "15\n") << parse.err;
}

// vantrel-run says 0 only when the encoder and the plugin both did: a
// plugin that failed gives 3 after a good encoder, the encoder's status
// after a failed one.
TEST_F(RunProgram, APluginThatFailedIsNoSuccess)
{
    const std::string crashing = script(folder, "crash.sh", "cat >/dev/null; kill -SEGV $$\n");
    const std::string good = script(folder, "good.sh", "printf '[P 1]\\n'; cat >/dev/null\n");
    const struct {
        std::string plugin;
        std::vector<std::string> encoder;
        int status;
    } cases[] = {
        {good, {"true"}, 0},
        {"false", {"true"}, 3},
        {crashing, {"true"}, 3},
        {"false", {"sh", "-c", "exit 5"}, 5},
        {crashing, {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        const ProcessRun run = run_to_end(run_launch(with_encoder({"--plugin", c.plugin}, c.encoder)));
        EXPECT_TRUE(exited_with(run.status, c.status)) << c.plugin << " " << c.encoder.back() << ": " << run.status;
    }
}

// Output that could not be written is no success either: a report, the
// closing object, the help, to a full disk or a closed standard output.
TEST_F(RunProgram, OutputThatCannotBeWrittenFailsTheRun)
{
    const std::string plugin = script(folder, "plugin.sh", "printf '[P 0.5]\\n'; cat >/dev/null\n");
    const std::string run_with = shell_quote(VANTREL_RUN) + " --plugin " + shell_quote(plugin);
    const std::string cases[] = {
        run_with + " true >/dev/full",
        run_with + " true >&-",
        run_with + " --json true >/dev/full",
        run_with + " --json sleep 600 >&-",
        shell_quote(VANTREL_RUN) + " --json --plugin cat true >/dev/full", // the closing object alone
        shell_quote(VANTREL_RUN) + " --help >/dev/full",
        shell_quote(VANTREL_RUN) + " --version >&-",
    };
    for (const std::string& command : cases) {
        const ProcessRun run = run_to_end(Launch{.shell = command});
        EXPECT_TRUE(exited_with(run.status, 1)) << command << ": " << run.status;
        EXPECT_EQ(run.err.find("vantrel-run: write error: "), 0U) << command << ": " << run.err;
    }
}

// The help names every option, one a line, as the man page does.
TEST_F(RunProgram, HelpPrintsEveryOptionOfTheManPage)
{
    const ProcessRun run = run_to_end(run_launch({"--help"}));
    EXPECT_TRUE(exited_with(run.status, 0));
    EXPECT_EQ(run.out.find("usage: vantrel-run "), 0U) << run.out;
    std::ifstream page_file(std::string(VANTREL_SOURCE_DIR) + "/doc/man/vantrel-run.1");
    const std::string page((std::istreambuf_iterator<char>(page_file)), std::istreambuf_iterator<char>());
    const size_t section = page.find("\n.SH OPTIONS\n");
    const std::string options = page.substr(section, page.find("\n.SH ", section + 1) - section);
    int named = 0;
    for (size_t at = options.find("\n.TP\n.B"); at != std::string::npos; at = options.find("\n.TP\n.B", at + 1)) {
        const size_t start = options.find("\\-\\-", at);
        const size_t end = options.find_first_of(" \n", start);
        std::string option = options.substr(start, end - start);
        for (size_t dash = option.find("\\-"); dash != std::string::npos; dash = option.find("\\-"))
            option.erase(dash, 1);
        EXPECT_NE(run.out.find("\n  " + option + " "), std::string::npos) << option << "\n" << run.out;
        ++named;
    }
    EXPECT_GE(named, 6);
    EXPECT_EQ(count_of(run.out, "\n  --"), named) << run.out;
}

TEST_F(RunProgram, TheEncoderMayFollowTheOptionsWithoutDashes)
{
    const ProcessRun run = run_to_end(run_launch({"--json", "--plugin", "cat", "sh", "-c", "exit 4", "--json"}));
    EXPECT_TRUE(exited_with(run.status, 4)) << run.status << run.err;
    EXPECT_EQ(run.out, "{\"kind\":\"end\",\"exit_status\":4}\n");
}

// A signal that ends vantrel-run still ends its JSON with the closing
// object, which names the signal.
class RunJsonSignal : public testing::TestWithParam<int> {
protected:
    TempFolder folder;
};

TEST_P(RunJsonSignal, EndsWithTheClosingObject)
{
    const int signal_number = GetParam();
    const std::string plugin = script(folder, "plugin.sh", "printf '[P 0.5]\\n'; cat >/dev/null\n");
    WatchedRun run;
    ASSERT_EQ(start_process(run_launch({"--json", "--plugin", plugin, "sleep", "600"}), &run), 0);
    ASSERT_TRUE(wait_for_output(&run, [](std::string_view out) { return out.find('\n') != std::string_view::npos; }));
    ASSERT_EQ(kill(run.pid, signal_number), 0);
    ASSERT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal_number) << run.status;
    const ProcessRun ended = stop_watched(&run);
    EXPECT_EQ(ended.out, "{\"kind\":\"progress\",\"progress\":0.500000}\n{\"kind\":\"end\",\"exit_status\":" +
                             std::to_string(128 + signal_number) + ",\"signal\":" + std::to_string(signal_number) +
                             "}\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, RunJsonSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

// vantrel-run on a terminal of its own, as a user at one runs it: the
// leader of a session whose controlling terminal is the slave, 80 columns.
struct TerminalRun {
    int master = -1;
    pid_t pid = -1;
    std::string out;
    int status = -1;
};

[[nodiscard]] int start_on_terminal(const std::vector<std::string>& arguments, TerminalRun* run)
{
    run->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run->master < 0 || grantpt(run->master) != 0 || unlockpt(run->master) != 0)
        return -1;
    const winsize size{24, 80, 0, 0};
    if (ioctl(run->master, TIOCSWINSZ, &size) != 0)
        return -1;
    const std::string slave = ptsname(run->master);
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), VANTREL_RUN);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    run->pid = fork();
    if (run->pid == 0) {
        setsid();
        const int fd = open(slave.c_str(), O_RDWR); // the session's controlling terminal
        if (fd < 0)
            _exit(126);
        for (const int standard : {0, 1, 2})
            dup2(fd, standard);
        close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return run->pid > 0 ? 0 : -1;
}

// Reads what the terminal shows until `wanted` holds of it; false when
// nothing more comes first.
bool read_terminal(TerminalRun* run, const std::function<bool(std::string_view)>& wanted)
{
    bool open = true;
    wait_until([&] {
        pollfd ready{run->master, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            std::array<char, 4096> chunk{};
            const ssize_t got = read(run->master, chunk.data(), chunk.size());
            open = got > 0;
            if (open)
                run->out.append(chunk.data(), static_cast<size_t>(got));
        }
        return wanted(run->out) || !open;
    });
    return wanted(run->out);
}

// Reads to the end, reaps vantrel-run, and gives the terminal's settings.
termios end_terminal_run(TerminalRun* run)
{
    read_terminal(run, [](std::string_view) { return false; });
    waitpid(run->pid, &run->status, 0);
    termios settings{};
    tcgetattr(run->master, &settings);
    close(run->master);
    return settings;
}

const std::function<bool(std::string_view)> BAR_DRAWN = [](std::string_view out) {
    return out.find(" left") != std::string_view::npos;
};

// A plugin's message reaches the terminal without what it would act on.
TEST_F(RunProgram, APluginsMessageCannotActOnTheTerminal)
{
    const std::string plugin = script(folder, "plugin.sh",
                                      "printf '[P 0.25]\\n[W \"t\\033\\\\]0;TITLE\\007 \\033[2J \\302\\233\"]\\n'\n"
                                      "cat >/dev/null\n");
    TerminalRun run;
    ASSERT_EQ(start_on_terminal({"--plugin", plugin, "true"}, &run), 0);
    end_terminal_run(&run);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.out;
    EXPECT_NE(run.out.find("vantrel-run: warning: t]0;TITLE [2J \r\n"), std::string::npos)
        << testing::PrintToString(run.out);
    for (const char* control : {"\x1b", "\x07", "\x9b"})
        EXPECT_EQ(run.out.find(control), std::string::npos) << testing::PrintToString(run.out);
}

// A Ctrl-C or a signal ends the bar's line, and no "^C" lands at its end;
// the terminal's settings are as they were.
TEST_F(RunProgram, AnInterruptEndsTheBarsLine)
{
    const std::string plugin = script(folder, "plugin.sh", "printf '[P 0.25]\\n'; cat >/dev/null\n");
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        TerminalRun run;
        ASSERT_EQ(start_on_terminal({"--plugin", plugin, "sleep", "600"}, &run), 0);
        ASSERT_TRUE(read_terminal(&run, BAR_DRAWN)) << testing::PrintToString(run.out);
        termios before{};
        ASSERT_EQ(tcgetattr(run.master, &before), 0);
        if (signal_number == SIGINT)
            ASSERT_EQ(write(run.master, "\x03", 1), 1); // Ctrl-C, through the terminal
        else
            ASSERT_EQ(kill(run.pid, signal_number), 0);
        const termios after = end_terminal_run(&run);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal_number) << run.status;
        const std::string tail = run.out.substr(run.out.rfind(" left") + 5);
        EXPECT_TRUE(tail == "\r\n" || tail == "\x03\r\n") << signal_number << testing::PrintToString(run.out);
        EXPECT_EQ(run.out.find("^C"), std::string::npos) << testing::PrintToString(run.out);
        EXPECT_NE(after.c_lflag & ECHOCTL, 0U);
        EXPECT_EQ(after.c_lflag, before.c_lflag | ECHOCTL);
    }
}

// VANTREL_PLUGIN_TABLE names the table; each failure says which file or
// encoder; the table's plugins are found beside it, whatever PATH holds.
TEST_F(RunProgram, TheTableIsTheEnvironmentsOrTheInstalledOneAndItsPluginsAreFoundBesideIt)
{
    const std::string missing = folder.file("missing");
    const std::string table = folder.file("table");
    std::ofstream(table) << "sh 0.5 /bin/cat\n";
    std::ofstream(folder.file("script")) << "echo 50%\n";
    struct Case {
        std::string table;
        std::vector<std::string> encoder;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {missing, {"flac", "x.wav"}, 2, "vantrel-run: " + missing + ": No such file or directory\n"},
        {table, {"flac", "x.wav"}, 2, "vantrel-run: no plugin follows flac in " + table + "; name one with --plugin\n"},
        {table, {"sh", folder.file("script")}, 0, ""},
    };
    for (const Case& c : cases) {
        Launch launch = run_launch(with_encoder({}, c.encoder));
        launch.environment = {"VANTREL_PLUGIN_TABLE=" + c.table, "PATH=/usr/bin:/bin"};
        const ProcessRun run = run_to_end(launch);
        EXPECT_TRUE(exited_with(run.status, c.status)) << run.status << run.err;
        EXPECT_EQ(run.err, c.err);
    }
    // The installed table, with the kit's programs off PATH.
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const std::string in = make_wav(folder, 2);
    Launch launch = run_launch({"--", "flac", "-f", "-o", folder.file("out.flac"), in});
    launch.environment = {"PATH=/usr/bin:/bin"};
    const ProcessRun run = run_to_end(launch);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
    int invalid = 0;
    EXPECT_TRUE(valid_rising_progress(progress_lines(run.out, &invalid), 0.5)) << run.out << run.err;
}

// Signals that end vantrel-run end its run first; SIGKILL, which it cannot
// catch, closes its end of the keeper's socket, and the keeper ends the run.
class RunSignal : public testing::TestWithParam<int> {
protected:
    TempFolder folder;
};

TEST_P(RunSignal, MidRunLeavesNoProcess)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const int signal_number = GetParam();
    SKIP_WITHOUT_SOX();
    const std::string in = make_wav(folder, 600);
    ASSERT_FALSE(in.empty());
    WatchedRun run;
    ASSERT_EQ(start_process(run_launch({"--", "flac", "-8", "-f", "-o", folder.file("out.flac"), in}), &run), 0);
    ASSERT_TRUE(wait_for_output(&run, [](std::string_view out) { return out.find("[P ") != std::string_view::npos; }));
    // The keeper, the encoder and the plugin.
    const std::vector<pid_t> run_processes = descendants_of(run.pid);
    ASSERT_EQ(run_processes.size(), 3U);
    ASSERT_EQ(kill(run.pid, signal_number), 0);
    ASSERT_TRUE(wait_for_end(&run));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal_number) << run.status;
    EXPECT_TRUE(wait_until([&] { return all_gone(run_processes); }));
    stop_watched(&run);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& param) { return std::string(sigabbrev_np(param.param)); });

// On a terminal: here the library's own, with vantrel-run in the encoder's
// seat, so that the library keeps what vantrel-run drew.
TEST_F(RunProgram, DrawsABarOnATerminal)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    SKIP_WITHOUT_SOX();
    const std::string in = make_wav(folder, 600);
    ASSERT_FALSE(in.empty());
    setenv("PATH", PATH_WITH_PLUGINS.c_str() + 5, 1);
    const std::string out = folder.file("out.flac");
    const std::array<const char*, 9> encoder = {VANTREL_RUN, "--", "flac", "-8", "-f", "-o", out.c_str(), in.c_str(), nullptr};
    const std::array<const char*, 4> plugin = {"sh", "-c", "cat >/dev/null", nullptr};
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.data();
    options.plugin_argv = plugin.data();
    vantrel_run* run = nullptr;
    ASSERT_EQ(vantrel_run_start(&options, &run), 0);
    pollfd ready{vantrel_run_fd(run), POLLIN, 0};
    EXPECT_TRUE(wait_until([&] {
        poll(&ready, 1, 100);
        return vantrel_run_next(run, nullptr, nullptr, 0) == VANTREL_RUN_ENDED;
    }));
    vantrel_outcome outcome{};
    vantrel_run_outcome(run, &outcome, nullptr, 0);
    EXPECT_EQ(outcome.exit_status, 0);
    std::array<char, 4096> lines{};
    vantrel_run_encoder_lines(run, lines.data(), lines.size());
    vantrel_run_free(run);
    // The last bar drawn, on the library's 80 columns, the last kept free.
    // The file being encoded beside the bar: the plugin was told the one input.
    const std::string bar = lines.data();
    EXPECT_EQ(bar.size(), 80U) << bar;
    EXPECT_EQ(bar.find(".wav 1/1 ["), bar.find('[') - 9) << bar;
    EXPECT_NE(bar.find("% "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" elapsed, "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" left\n"), std::string::npos) << bar;
}


// Three inputs of a command, 60, 40 and 20 s: a.wav, b.wav and c.wav in `folder`.
[[nodiscard]] bool make_three_inputs(const TempFolder& folder)
{
    for (const auto& [name, seconds] : {std::pair{"a.wav", 60}, std::pair{"b.wav", 40}, std::pair{"c.wav", 20}}) {
        const std::string command =
            "sox -q -n -r 44100 -c 2 -b 16 " + shell_quote(folder.file(name)) + " synth " + std::to_string(seconds) +
            " pinknoise";
        if (std::system(command.c_str()) != 0)
            return false;
    }
    return true;
}

// flac given three files: the bar shows each file as flac names it and its
// place, and reaches 100 % only once the last file is done.
TEST_F(RunProgram, ShowsEachOfSeveralFilesBesideTheBarAndTheEndOnlyAtTheEnd)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    SKIP_WITHOUT_SOX();
    ASSERT_TRUE(make_three_inputs(folder));
    TerminalRun run;
    ASSERT_EQ(start_on_terminal({"--", "flac", "-8", "-f", folder.file("a.wav"), folder.file("b.wav"),
                                 folder.file("c.wav")},
                                &run),
              0);
    end_terminal_run(&run);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.out;
    std::vector<std::string> labels;
    std::vector<int> percents;
    std::string_view shown = run.out;
    while (!shown.empty()) {
        const size_t end = std::min(shown.find('\r'), shown.size());
        const std::string_view bar = shown.substr(0, end);
        shown.remove_prefix(std::min(end + 1, shown.size()));
        const size_t open = bar.find(" [");
        const size_t percent = bar.find("% ");
        if (open == std::string_view::npos || percent == std::string_view::npos || bar.find(" left") == bar.npos)
            continue;
        const std::string label(bar.substr(0, open));
        if (labels.empty() || labels.back() != label)
            labels.push_back(label);
        percents.push_back(std::atoi(std::string(bar.substr(percent - 3, 3)).c_str()));
    }
    // flac names a file without its folder.
    EXPECT_EQ(labels, (std::vector<std::string>{"a.wav 1/3", "b.wav 2/3", "c.wav 3/3"})) << run.out;
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100) << run.out;
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 1) << run.out;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << run.out;
}

// With --json each file's start is an object of its own, and the progress
// is the whole command's, 1.0 last.
TEST_F(RunProgram, JsonCarriesEachOfSeveralFiles)
{
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    SKIP_WITHOUT_SOX();
    ASSERT_TRUE(make_three_inputs(folder));
    Launch launch = run_launch({"--json", "--", "flac", "-f", "-T", "ARTIST=x", "a.wav", "b.wav", "c.wav"});
    launch.directory = folder.path().string();
    const ProcessRun run = run_to_end(launch);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.err;
    std::vector<std::string> files;
    std::vector<double> progress;
    std::string_view out = run.out;
    while (!out.empty()) {
        const size_t end = std::min(out.find('\n'), out.size());
        const std::string line(out.substr(0, end));
        out.remove_prefix(std::min(end + 1, out.size()));
        if (line.starts_with("{\"kind\":\"file\""))
            files.push_back(line);
        const size_t number = line.find("\"progress\":");
        if (number != std::string::npos)
            progress.push_back(std::strtod(line.c_str() + number + 11, nullptr));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"{\"kind\":\"file\",\"place\":1,\"count\":3,\"file\":\"a.wav\"}",
                                               "{\"kind\":\"file\",\"place\":2,\"count\":3,\"file\":\"b.wav\"}",
                                               "{\"kind\":\"file\",\"place\":3,\"count\":3,\"file\":\"c.wav\"}"}))
        << run.out;
    EXPECT_TRUE(valid_rising_progress(progress, 1.0, 1.0)) << run.out;
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1) << run.out;
    EXPECT_TRUE(run.out.ends_with("{\"kind\":\"end\",\"exit_status\":0}\n")) << run.out;
}

// A copy of vantrel-run or the tester in a folder of its own, whose keeper
// is missing or not executable, says that the keeper cannot run, not that
// the encoder was not found.
struct BrokenKeeper {
    const char* what;
    bool keeper_file; // a keeper without execute permission is there
};

void PrintTo(const BrokenKeeper& c, std::ostream* out)
{
    *out << c.what;
}

class ProgramWithoutItsKeeper : public testing::TestWithParam<BrokenKeeper> {
protected:
    TempFolder folder;
};

TEST_P(ProgramWithoutItsKeeper, SaysTheKeeperCannotRun)
{
    if (access(VANTREL_KEEPER_INSTALLED, F_OK) == 0)
        GTEST_SKIP() << "an installed keeper at " << VANTREL_KEEPER_INSTALLED << " would be found instead";
    namespace fs = std::filesystem;
    fs::create_directories(folder.file("bin"));
    fs::create_directories(folder.file("libexec/vantrel"));
    if (GetParam().keeper_file)
        std::ofstream(folder.file("libexec/vantrel/vantrel-keeper")) << "#!/bin/sh\n";
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        const char* says;
    } programs[] = {
        {VANTREL_RUN, {"--plugin", "cat", "--", "true"}, "the kit's keeper (libexec/vantrel/vantrel-keeper) is missing"},
        {VANTREL_TESTER, {"--until-exit", "true", "cat"}, "Error : Cannot fork (vantrel-keeper is missing or cannot run)"},
    };
    for (const auto& program : programs) {
        const std::string copy = folder.file("bin/" + fs::path(program.program).filename().string());
        fs::copy_file(program.program, copy);
        std::vector<std::string> argv = program.arguments;
        argv.insert(argv.begin(), copy);
        const ProcessRun run = run_to_end(Launch{.argv = argv});
        EXPECT_FALSE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << copy;
        EXPECT_NE(run.err.find(program.says), std::string::npos) << copy << ": " << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Keepers, ProgramWithoutItsKeeper,
                         testing::Values(BrokenKeeper{"Missing", false}, BrokenKeeper{"NotExecutable", true}),
                         [](const testing::TestParamInfo<BrokenKeeper>& param) { return param.param.what; });

} // namespace
