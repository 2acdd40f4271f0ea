// SPDX-License-Identifier: MIT
#include "children.h"
#include "pipeline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

void free_argv(char** argv)
{
    for (char** slot = argv; *slot != nullptr; ++slot)
        std::free(*slot);
    std::free(argv);
}

int open_descriptor_count()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// What arrives on `fd` within `timeout_ms`, until `expected` has been seen.
std::string read_until(int fd, const std::string& expected, int timeout_ms)
{
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    while (text.find(expected) == std::string::npos && poll(&ready, 1, timeout_ms) == 1) {
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// The exit status of `child` once the keeper has told of its end.
int exit_status_of(Pipeline* pipeline, const Child& child)
{
    EXPECT_EQ(follow_children(pipeline, 60000), 0);
    if (!child.reaped || !WIFEXITED(child.status))
        return -1;
    return WEXITSTATUS(child.status);
}

TEST(ShellArgv, HoldsBashDashCAndTheWholeCommand)
{
    const char* command = "printf '%s\\n' \"a b\" | tr a-z A-Z > /dev/null";
    char** argv = make_shell_argv(command);
    ASSERT_NE(argv, nullptr);
    EXPECT_STREQ(argv[0], "/bin/bash");
    EXPECT_STREQ(argv[1], "-c");
    EXPECT_STREQ(argv[2], command);
    EXPECT_EQ(argv[3], nullptr);
    EXPECT_NE(argv[2], command) << "the command must be a copy of its own";
    free_argv(argv);
}

TEST(PrintError, PrefixesTheText)
{
    testing::internal::CaptureStderr();
    print_error("Cannot fork");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error : Cannot fork\n");
}

TEST(PrintError, AddsTheSystemsReasonWhenGiven)
{
    testing::internal::CaptureStderr();
    print_error("Cannot fork", "fork: Resource temporarily unavailable");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error : Cannot fork (fork: Resource temporarily unavailable)\n");
}

struct PipelineCase {
    const char* what;
    bool report_pipe;
};

void PrintTo(const PipelineCase& c, std::ostream* out)
{
    *out << c.what;
}

class StartPipeline : public testing::TestWithParam<PipelineCase> {};

TEST_P(StartPipeline, ProgramOutputAndErrorReachThePluginWhoseOutputReachesTheTester)
{
    char** program = make_shell_argv("echo to-stdout; echo to-stderr >&2");
    // Ends at the end of its input: EIO from a terminal ends `read` as an end of file does.
    char** plugin = make_shell_argv("while IFS= read -r line; do printf '%s\\n' \"${line^^}\"; done");
    Pipeline pipeline;
    const int descriptors_before = open_descriptor_count();
    ASSERT_EQ(start_pipeline(program, plugin, GetParam().report_pipe, &pipeline), 0);
    EXPECT_EQ(open_descriptor_count(), descriptors_before + 2) << "only the report descriptor and the keeper's socket are kept";
    EXPECT_NE(fcntl(pipeline.report_fd, F_GETFL) & O_NONBLOCK, 0);

    const std::string reports = read_until(pipeline.report_fd, "TO-STDERR", 60000);
    EXPECT_NE(reports.find("TO-STDOUT"), std::string::npos) << reports;
    EXPECT_NE(reports.find("TO-STDERR"), std::string::npos) << reports;
    EXPECT_EQ(exit_status_of(&pipeline, pipeline.program), 0);
    // The program's end is the end of the plugin's input: it holds only its
    // standard streams, not a copy of the program's terminal.
    EXPECT_EQ(exit_status_of(&pipeline, pipeline.plugin), 0);
    EXPECT_EQ(end_children(&pipeline), 0) << std::strerror(errno);
    close(pipeline.report_fd);
    free_argv(program);
    free_argv(plugin);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPipeline,
                         testing::Values(PipelineCase{"reports on a terminal", false},
                                         PipelineCase{"reports on a pipe", true}));

TEST(StartPipelineExec, ChildWhoseExecFailsEndsWith127AndSaysWhy)
{
    char missing[] = "/nonexistent/vantrel-missing";
    char* missing_argv[] = {missing, nullptr};
    Pipeline pipeline;
    testing::internal::CaptureStderr();
    ASSERT_EQ(start_pipeline(missing_argv, missing_argv, false, &pipeline), 0);
    EXPECT_EQ(exit_status_of(&pipeline, pipeline.plugin), 127);
    EXPECT_EQ(exit_status_of(&pipeline, pipeline.program), 127);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to exec plugin: No such file or directory\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to exec the specified program: No such file or directory\n"), std::string::npos)
        << "the program's message goes to the tester's standard error, not into the pipeline: " << err;
    EXPECT_EQ(end_children(&pipeline), 0) << std::strerror(errno);
    close(pipeline.report_fd);
}

} // namespace
