// SPDX-License-Identifier: MIT
// Children started the one way the kit does it, with tiny commands that
// show what the child got.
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
    // Its output is over, so it is ending.
    result.child.reaped = waitpid(result.child.pid, &result.child.status, 0) == result.child.pid;
    EXPECT_TRUE(result.child.reaped);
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

TEST(StartChild, ChildHoldsOnlyItsThreeStandardStreams)
{
    // Descriptors a host may have left inheritable.
    const int plain_copy = dup(STDERR_FILENO);
    std::array<int, 2> plain_pipe{-1, -1};
    ASSERT_EQ(pipe(plain_pipe.data()), 0);
    Child child = start_shell("exec sleep 600", false);
    EXPECT_TRUE(holds_only_standard_streams(child.pid)) << testing::PrintToString(open_descriptors(child.pid));
    kill(child.pid, SIGKILL);
    EXPECT_EQ(waitpid(child.pid, nullptr, 0), child.pid);
    for (int fd : {plain_copy, plain_pipe[0], plain_pipe[1]})
        close(fd);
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
