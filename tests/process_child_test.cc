// SPDX-License-Identifier: MIT
// Children started, ended and reaped the one way the kit does it, with tiny
// commands that show what the child got.
#include "child_process.h"
#include "process_harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A command run as a child with its output on a pipe, and what it printed.
struct ChildOutput {
    Child child;
    ChildFailure failure;
    std::string out;
};

std::string read_to_end(int fd)
{
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), static_cast<size_t>(got));
    return text;
}

ChildOutput run_reading(std::vector<std::string> args, bool own_group = false)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::array<int, 2> out{-1, -1};
    EXPECT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ChildOutput result;
    ProcessError error;
    const ChildSetup setup{argv.data(), null_input, out[1], out[1], own_group, 0};
    EXPECT_EQ(start_child(setup, &result.child, &result.failure, &error), 0) << error.text.data();
    close(out[1]);
    close(null_input);
    result.out = read_to_end(out[0]);
    close(out[0]);
    EXPECT_TRUE(wait_until([&] { return reap_if_exited(&result.child, &error) == 0 && result.child.reaped; }));
    return result;
}

// The value of a "Name:\tvalue" line of /proc/PID/status as printed.
std::string status_field(const std::string& status, const std::string& name)
{
    const size_t at = status.find("\n" + name + ":\t");
    if (at == std::string::npos)
        return "?";
    const size_t start = at + name.size() + 3;
    return status.substr(start, status.find('\n', start) - start);
}

// A host started with its standard streams closed or shuffled may hand the
// child descriptors 0 to 2 in any order; none may overwrite another.
TEST(StartChild, StandardStreamsMayComeFromEachOther)
{
    std::array<int, 2> out{-1, -1};
    ASSERT_EQ(pipe(out.data()), 0);
    const pid_t helper = fork();
    if (helper == 0) {
        // The helper's fd 0 is the pipe, fd 1 /dev/null: the child gets them swapped.
        const int null_fd = open("/dev/null", O_RDWR);
        if (dup2(out[1], STDIN_FILENO) < 0 || dup2(null_fd, STDOUT_FILENO) < 0)
            _exit(2);
        char shell[] = "/bin/sh";
        char dash_c[] = "-c";
        // cat shows that standard input is /dev/null: it reads nothing and says nothing.
        char command[] = "cat; echo to-out; echo to-err >&2";
        std::array<char*, 4> argv = {shell, dash_c, command, nullptr};
        Child child;
        ChildFailure failure;
        ProcessError error;
        if (start_child(ChildSetup{argv.data(), STDOUT_FILENO, STDIN_FILENO, STDIN_FILENO, false, 0}, &child, &failure,
                        &error) != 0)
            _exit(3);
        int status = 0;
        _exit(waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    }
    close(out[1]);
    EXPECT_EQ(read_to_end(out[0]), "to-out\nto-err\n");
    close(out[0]);
    int status = -1;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StartChild, ChildStartsWithNoSignalBlockedIgnoredOrCaught)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_pipe {}, old_int {};
    sigaction(SIGPIPE, &ignore, &old_pipe);
    sigaction(SIGINT, &ignore, &old_int);
    sigset_t term, old_mask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old_mask);

    const ChildOutput run = run_reading({"/bin/cat", "/proc/self/status"});

    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    for (const char* field : {"SigBlk", "SigIgn", "SigCgt"})
        EXPECT_EQ(status_field(run.out, field), "0000000000000000") << field << "\n" << run.out;
}

// Field 5 of /proc/PID/stat, the process group, of the process that printed it.
pid_t group_in(const std::string& stat)
{
    pid_t group = -1;
    std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %*c %*d %d", &group);
    return group;
}

TEST(StartChild, OwnProcessGroupOnlyWhenAskedFor)
{
    const ChildOutput own = run_reading({"/bin/cat", "/proc/self/stat"}, true);
    EXPECT_EQ(group_in(own.out), own.child.pid);
    EXPECT_TRUE(own.child.leads_group);
    const ChildOutput shared = run_reading({"/bin/cat", "/proc/self/stat"}, false);
    EXPECT_EQ(group_in(shared.out), getpgrp());
}

TEST(StartChild, ExecFailureIsReportedAndTheChildEndsWith127)
{
    const ChildOutput run = run_reading({"/nonexistent/vantrel-missing"});
    ASSERT_NE(run.failure.call, nullptr);
    EXPECT_STREQ(run.failure.call, "execvp");
    EXPECT_EQ(run.failure.errnum, ENOENT);
    EXPECT_TRUE(WIFEXITED(run.child.status) && WEXITSTATUS(run.child.status) == EXEC_FAILED_STATUS);
    EXPECT_EQ(run.out, "");
}

TEST(StartChild, ExecSuccessReportsNoFailure)
{
    const ChildOutput run = run_reading({"true"});
    EXPECT_EQ(run.failure.call, nullptr) << "execvp looks the program up on PATH";
    EXPECT_TRUE(WIFEXITED(run.child.status) && WEXITSTATUS(run.child.status) == 0);
}

// Starts `command` through /bin/sh with its output on /dev/null.
Child start_shell(const char* command, bool own_group, int death_signal = 0)
{
    char shell[] = "/bin/sh";
    char dash_c[] = "-c";
    std::string text = command;
    std::array<char*, 4> argv = {shell, dash_c, text.data(), nullptr};
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    Child child;
    ChildFailure failure;
    ProcessError error;
    EXPECT_EQ(start_child(ChildSetup{argv.data(), null_fd, null_fd, null_fd, own_group, death_signal}, &child,
                          &failure, &error),
              0)
        << error.text.data();
    close(null_fd);
    return child;
}

bool file_has_text(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::file_size(path, ignored) > 0 && !ignored;
}

TEST(StartChild, ChildHoldsOnlyItsThreeStandardStreams)
{
    // Descriptors a host may have left inheritable.
    const int plain_copy = dup(STDERR_FILENO);
    std::array<int, 2> plain_pipe{-1, -1};
    ASSERT_EQ(pipe(plain_pipe.data()), 0);
    Child child = start_shell("exec sleep 600", false);
    EXPECT_TRUE(holds_only_standard_streams(child.pid)) << testing::PrintToString(open_descriptors(child.pid));
    std::array<Child, 1> children = {child};
    ProcessError error;
    EXPECT_EQ(end_children(children, &error), 0) << error.text.data();
    for (int fd : {plain_copy, plain_pipe[0], plain_pipe[1]})
        close(fd);
}

struct EndCase {
    const char* what;
    const char* command;
    bool own_group;
    int ended_by; // the signal the child dies of
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.what;
}

class EndChildren : public testing::TestWithParam<EndCase> {};

TEST_P(EndChildren, EndsAndReapsEveryChild)
{
    // Each writes its pid (and its background job's) to a file once its trap is set.
    const auto ready = std::filesystem::temp_directory_path() /
                       ("vantrel-end-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()));
    const std::string command = std::string(GetParam().command) + " echo $! > " + ready.string() + "; wait";
    std::array<Child, 2> children = {start_shell(command.c_str(), GetParam().own_group),
                                     start_shell("exec sleep 600", false)};
    ASSERT_TRUE(wait_until([&] { return file_has_text(ready); }));
    pid_t background = -1;
    FILE* file = std::fopen(ready.c_str(), "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fscanf(file, "%d", &background), 1);
    std::fclose(file);
    std::filesystem::remove(ready);

    ProcessError error;
    ASSERT_EQ(end_children(children, &error), 0) << error.text.data();
    EXPECT_TRUE(children[0].reaped && children[1].reaped);
    EXPECT_TRUE(WIFSIGNALED(children[0].status) && WTERMSIG(children[0].status) == GetParam().ended_by)
        << children[0].status;
    EXPECT_TRUE(WIFSIGNALED(children[1].status) && WTERMSIG(children[1].status) == SIGTERM);
    if (GetParam().own_group) {
        EXPECT_TRUE(wait_until([&] { return !pid_alive(background); })) << "the group's other member lives on";
    } else {
        kill(background, SIGKILL);
    }
}

const EndCase END_CASES[] = {
    {"ends on SIGTERM", "sleep 600 &", false, SIGTERM},
    {"ignores SIGTERM", "trap '' TERM; sleep 600 &", false, SIGKILL},
    {"leads a group", "sleep 600 &", true, SIGTERM},
    {"leads a group, ignores SIGTERM", "trap '' TERM; sleep 600 &", true, SIGKILL},
};

INSTANTIATE_TEST_SUITE_P(Cases, EndChildren, testing::ValuesIn(END_CASES));

TEST(EndChildren, LeavesReapedChildrenAlone)
{
    Child done = start_shell("exit 3", false);
    ProcessError error;
    ASSERT_TRUE(wait_until([&] { return reap_if_exited(&done, &error) == 0 && done.reaped; }));
    std::array<Child, 1> children = {done};
    EXPECT_EQ(end_children(children, &error), 0) << error.text.data();
    EXPECT_TRUE(WIFEXITED(children[0].status) && WEXITSTATUS(children[0].status) == 3);
}

TEST(ReapIfExited, NeverWaitsForARunningChild)
{
    Child child = start_shell("exec sleep 600", false);
    ProcessError error;
    ASSERT_EQ(reap_if_exited(&child, &error), 0);
    EXPECT_FALSE(child.reaped);
    kill(child.pid, SIGKILL);
    ASSERT_TRUE(wait_until([&] { return reap_if_exited(&child, &error) == 0 && child.reaped; }));
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL);
}

TEST(ReapIfExited, SaysWhenTheChildIsNotOurs)
{
    Child stranger{1, false, false, 0};
    ProcessError error;
    EXPECT_EQ(reap_if_exited(&stranger, &error), -1);
    EXPECT_STREQ(error.text.data(), "waitpid: No child processes");
}

// The death signal reaches the child when its parent ends: a helper process
// starts it and exits.
TEST(StartChild, DeathSignalEndsTheChildWithItsParent)
{
    std::array<int, 2> report{-1, -1};
    ASSERT_EQ(pipe(report.data()), 0);
    const pid_t helper = fork();
    if (helper == 0) {
        const Child child = start_shell("exec sleep 600", false, SIGKILL);
        _exit(write(report[1], &child.pid, sizeof child.pid) == sizeof child.pid ? 0 : 1);
    }
    close(report[1]);
    pid_t grandchild = -1;
    ASSERT_EQ(read(report[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    close(report[0]);
    ASSERT_EQ(waitpid(helper, nullptr, 0), helper);
    EXPECT_TRUE(wait_until([&] { return !pid_alive(grandchild); })) << "the child outlived its parent";
}

TEST(ProcessError, NamesTheCallAndTheSystemsReason)
{
    ProcessError error;
    set_process_error(&error, "open /dev/ptmx", ENOENT);
    EXPECT_STREQ(error.text.data(), "open /dev/ptmx: No such file or directory");
}

} // namespace
