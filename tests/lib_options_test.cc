// SPDX-License-Identifier: MIT
// The run options a host sets beyond the two commands: the encoder's
// environment, folder, standard input and output; what the library says
// when a run cannot start; and options of another version's size.
#include "lib_run_follow.h"
#include "temp_folder.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const Argv DRAINING_PLUGIN({"sh", "-c", "cat >/dev/null"});

// Options for `sh -c SCRIPT` beside a plugin that reads all and reports nothing.
struct ShellRun {
    Argv encoder;
    std::array<char, 512> error{};
    vantrel_run_options options{};
    explicit ShellRun(const std::string& script) : encoder({"sh", "-c", script})
    {
        options.size = sizeof options;
        options.encoder_argv = encoder.pointers.data();
        options.plugin_argv = DRAINING_PLUGIN.pointers.data();
        options.error = error.data();
        options.error_size = error.size();
    }
};

// The encoder's exit status once the run has ended; -2 when it never started.
int exit_status(ShellRun* shell)
{
    vantrel_run* run = nullptr;
    if (vantrel_run_start(&shell->options, &run) != 0) {
        ADD_FAILURE() << shell->error.data();
        return -2;
    }
    const RunResult result = follow(run);
    EXPECT_TRUE(result.ended);
    return result.outcome.exit_status;
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RunStartOptions, TheEncoderGetsTheGivenEnvironmentAndFolderOrTheHosts)
{
    TempFolder folder;
    const std::string place = folder.path().string();
    ShellRun given("test \"$VANTREL_OPTION_TEST\" = given && test \"$(pwd -P)\" = \"$(cd '" + place + "' && pwd -P)\"");
    const std::array<const char*, 2> environment = {"VANTREL_OPTION_TEST=given", nullptr};
    given.options.encoder_envp = environment.data();
    given.options.encoder_dir = place.c_str();
    EXPECT_EQ(exit_status(&given), 0);
    // NULL for either: the host's own, which has neither.
    const std::string own = std::filesystem::canonical(std::filesystem::current_path()).string();
    ShellRun host("test -z \"$VANTREL_OPTION_TEST\" && test \"$(pwd -P)\" = \"" + own + "\"");
    EXPECT_EQ(exit_status(&host), 0);
}

TEST(RunStartOptions, StandardInputIsDevNullUnlessGiven)
{
    ShellRun unset("test \"$(readlink /proc/$$/fd/0)\" = /dev/null");
    EXPECT_EQ(exit_status(&unset), 0);
    // A zeroed descriptor without the flag is no request for the host's 0.
    unset.options.encoder_stdin = STDIN_FILENO;
    EXPECT_EQ(exit_status(&unset), 0);
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    ASSERT_EQ(write(pipe_ends[1], "hello\n", 6), 6);
    close(pipe_ends[1]);
    ShellRun given("read line && test \"$line\" = hello");
    given.options.flags = VANTREL_RUN_GIVE_STDIN;
    given.options.encoder_stdin = pipe_ends[0];
    EXPECT_EQ(exit_status(&given), 0);
    close(pipe_ends[0]);
}

TEST(RunStartOptions, TheEncodersStandardOutputGoesWhereTheHostSaysAndItsErrorsToThePlugin)
{
    TempFolder folder;
    const std::string out = (folder.path() / "out.bin").string();
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // A megabyte of data, then a progress line on standard error.
    ShellRun run("head -c 1048576 /dev/zero | tr '\\0' x; echo ' 100% done' >&2");
    run.options.flags = VANTREL_RUN_GIVE_STDOUT;
    run.options.encoder_stdout = fd;
    const Argv echoing({"sh", "-c", "grep -q 'done' && echo '[P 1]'"});
    run.options.plugin_argv = echoing.pointers.data();
    vantrel_run* started = nullptr;
    ASSERT_EQ(vantrel_run_start(&run.options, &started), 0) << run.error.data();
    close(fd);
    const RunResult result = follow(started);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.outcome.exit_status, 0);
    EXPECT_EQ(result.progress, std::vector<double>{1.0});
    EXPECT_EQ(file_text(out), std::string(1048576, 'x'));
}

TEST(RunStartOptions, AFailedStartSaysWhichProgramOrFolder)
{
    struct Case {
        std::vector<std::string> encoder;
        std::vector<std::string> plugin;
        const char* dir;
        const char* line;
        int errnum;
    };
    const std::vector<Case> cases = {
        {{"/nonexistent/encoder"}, {"cat"}, nullptr, "/nonexistent/encoder: No such file or directory", ENOENT},
        {{"vantrel-no-such-encoder"}, {"cat"}, nullptr, "vantrel-no-such-encoder: No such file or directory", ENOENT},
        {{"true"}, {"/nonexistent/plugin"}, nullptr, "/nonexistent/plugin: No such file or directory", ENOENT},
        {{"true"}, {"cat"}, "/nonexistent/folder", "/nonexistent/folder: No such file or directory", ENOENT},
        {{"/etc/passwd"}, {"cat"}, nullptr, "/etc/passwd: Permission denied", EACCES},
    };
    for (const Case& c : cases) {
        const Argv encoder(c.encoder);
        const Argv plugin(c.plugin);
        ShellRun shell("true");
        shell.options.encoder_argv = encoder.pointers.data();
        shell.options.plugin_argv = plugin.pointers.data();
        shell.options.encoder_dir = c.dir;
        vantrel_run* run = nullptr;
        errno = 0;
        EXPECT_EQ(vantrel_run_start(&shell.options, &run), -1);
        EXPECT_EQ(errno, c.errnum) << c.line;
        EXPECT_STREQ(shell.error.data(), c.line);
    }
}

TEST(RunStartOptions, OptionsOfNoKnownSizeOrWithUnknownFieldsAreRefused)
{
    struct Newer {
        vantrel_run_options known;
        int later_field;
    };
    const std::array<size_t, 3> too_small = {0, sizeof(size_t), VANTREL_RUN_OPTIONS_SIZE_0 - 1};
    for (const size_t size : too_small) {
        ShellRun shell("true");
        shell.options.size = size;
        vantrel_run* run = nullptr;
        errno = 0;
        EXPECT_EQ(vantrel_run_start(&shell.options, &run), -1) << size;
        EXPECT_EQ(errno, EINVAL);
    }
    ShellRun flagged("true");
    flagged.options.flags = 1U << 30;
    vantrel_run* run = nullptr;
    EXPECT_EQ(vantrel_run_start(&flagged.options, &run), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NE(std::strstr(flagged.error.data(), "does not know"), nullptr) << flagged.error.data();
    // A newer host's field this library does not know: refused when set,
    // ignored at zero.
    ShellRun shell("true");
    Newer newer{shell.options, 1};
    newer.known.size = sizeof newer;
    EXPECT_EQ(vantrel_run_start(&newer.known, &run), -1);
    EXPECT_EQ(errno, EINVAL);
    newer.later_field = 0;
    ASSERT_EQ(vantrel_run_start(&newer.known, &run), 0) << shell.error.data();
    EXPECT_EQ(follow(run).outcome.exit_status, 0);
}

// NULL where a run or a result is needed is refused with EINVAL, or, for
// the calls that return nothing, does nothing.
TEST(RunCalls, NullArgumentsGiveEinvalNeverACrash)
{
    vantrel_report report{};
    for (const int result : {vantrel_run_next(nullptr, &report, nullptr, 0), vantrel_run_fd(nullptr),
                             vantrel_run_cancel(nullptr), vantrel_run_start(nullptr, nullptr)}) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    EXPECT_EQ(vantrel_read_report("[P 0.5]", 7, nullptr, nullptr, 0), VANTREL_REJECTED);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(vantrel_read_report(nullptr, 7, &report, nullptr, 0), VANTREL_REJECTED);
    EXPECT_EQ(errno, EINVAL);
    vantrel_outcome outcome{};
    outcome.exit_status = 7;
    vantrel_run_outcome(nullptr, &outcome, nullptr, 0);
    EXPECT_EQ(outcome.exit_status, 7);
    ShellRun shell("true");
    vantrel_run* run = nullptr;
    ASSERT_EQ(vantrel_run_start(&shell.options, &run), 0) << shell.error.data();
    vantrel_run_outcome(run, nullptr, nullptr, 0);
    EXPECT_EQ(vantrel_run_encoder_lines(nullptr, nullptr, 0), 0U);
    EXPECT_EQ(vantrel_run_encoder_pid(nullptr), -1);
    vantrel_run_free(nullptr);
    EXPECT_EQ(follow(run).outcome.exit_status, 0);
}

// The shared library exports the vantrel_ calls alone, those of the first
// version in the version node VANTREL_0 and those of several input files in
// VANTREL_0.2, where the reader and vantrel_run_next have their default,
// beside their first version's answers kept for older hosts under
// VANTREL_0; the static one defines no global C name but them.
TEST(LibraryAbi, ExportsOnlyVersionedVantrelNames)
{
    const std::set<std::string> added_in_0_2 = {"vantrel_read_file_report", "vantrel_plugin_fill",
                                                "vantrel_plugin_set_inputs", "vantrel_run_file"};
    const std::set<std::string> grown_in_0_2 = {"vantrel_read_report", "vantrel_run_next"};
    std::set<std::string> kept_for_first_hosts;
    // Each defined, non-local entry's name: readelf's eighth column.
    const ProcessRun shared =
        run_to_end(Launch{.shell = "readelf --dyn-syms --wide " VANTREL_SHARED_LIBRARY " | awk '$1 ~ /^[0-9]+:$/ && "
                                   "$7 != \"UND\" && $5 != \"LOCAL\" && $8 != \"\" {print $8}'"});
    ASSERT_TRUE(WIFEXITED(shared.status) && WEXITSTATUS(shared.status) == 0) << shared.err;
    std::set<std::string> exported;
    std::istringstream names(shared.out);
    for (std::string name; std::getline(names, name);) {
        if (name == "VANTREL_0" || name == "VANTREL_0.2")
            continue; // the nodes' own entries
        const size_t node = name.find('@');
        ASSERT_NE(node, std::string::npos) << name;
        const std::string call = name.substr(0, node);
        if (name.substr(node) == "@VANTREL_0") { // a first version's, not the default
            kept_for_first_hosts.insert(call);
            continue;
        }
        ASSERT_EQ(name.substr(node, 2), "@@") << name;
        const bool newer = added_in_0_2.contains(call) || grown_in_0_2.contains(call);
        EXPECT_EQ(name.substr(node + 2), newer ? "VANTREL_0.2" : "VANTREL_0") << name;
        exported.insert(call);
    }
    EXPECT_EQ(kept_for_first_hosts, grown_in_0_2);
    // Exactly the calls the header declares.
    std::set<std::string> declared;
    std::ifstream header(VANTREL_SOURCE_DIR "/include/vantrel.h");
    for (std::string line; std::getline(header, line);) {
        const size_t api = line.find("VANTREL_API ");
        const size_t open = line.find('(', api);
        const size_t name = line.rfind("vantrel_", open);
        if (api != std::string::npos && open != std::string::npos && name != std::string::npos && name > api)
            declared.insert(line.substr(name, open - name));
    }
    EXPECT_GE(declared.size(), 14U);
    EXPECT_EQ(exported, declared);
    // Global C names of the static library: the vantrel_ calls; the rest
    // are C++ names, which a C host's cannot meet.
    const ProcessRun archive = run_to_end(Launch{.shell = "nm --defined-only -g " VANTREL_STATIC_LIBRARY
                                                          " | awk 'NF == 3 {print $3}' | grep -v '^_Z' | sort -u"});
    ASSERT_TRUE(WIFEXITED(archive.status) && WEXITSTATUS(archive.status) == 0) << archive.err;
    std::istringstream c_names(archive.out);
    for (std::string name; std::getline(c_names, name);)
        EXPECT_EQ(name.rfind("vantrel_", 0), 0U) << name;
    EXPECT_EQ(vantrel_version(), VANTREL_VERSION_NUMBER);
}

} // namespace
