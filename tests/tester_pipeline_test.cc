// SPDX-License-Identifier: MIT
#include "children.h"
#include "pipeline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>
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

// What arrives on the report descriptor until `expected` has been seen, or
// nothing more has come for `timeout_ms`; the program's output is passed on
// to the plugin meanwhile, as the tester's poll loop does.
std::string read_until(Pipeline* pipeline, const std::string& expected, int timeout_ms)
{
    std::string text;
    while (text.find(expected) == std::string::npos) {
        std::array<pollfd, RELAY_POLL_SLOTS + 1> ready{};
        watch_relay(pipeline->relay, std::span<pollfd, RELAY_POLL_SLOTS>(ready.data(), RELAY_POLL_SLOTS));
        ready.back() = pollfd{pipeline->report_fd, POLLIN, 0};
        if (poll(ready.data(), ready.size(), timeout_ms) <= 0 ||
            pass_on_output(&pipeline->relay, ReportPlace{pipeline->report_fd, 0}) != 0)
            break;
        char buffer[256];
        const ssize_t got = read(pipeline->report_fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN))
            break;
        text.append(buffer, static_cast<size_t>(std::max<ssize_t>(got, 0)));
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
    char** plugin = make_shell_argv("while IFS= read -r line; do printf '%s|\\n' \"${line^^}\"; done");
    Pipeline pipeline;
    const int descriptors_before = open_descriptor_count();
    ASSERT_EQ(start_pipeline(program, plugin, GetParam().report_pipe, &pipeline), 0);
    EXPECT_EQ(open_descriptor_count(), descriptors_before + 4)
        << "only the report descriptor, the two ends of the relay and the keeper's socket are kept";
    for (const int fd : {pipeline.report_fd, pipeline.relay.program_fd, pipeline.relay.plugin_fd})
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << fd;

    const std::string reports = read_until(&pipeline, "TO-STDERR\r|", 60000);
    // Each line as the program's terminal made it, LF into CR LF, and
    // passed on unchanged.
    EXPECT_NE(reports.find("TO-STDOUT\r|"), std::string::npos) << reports;
    EXPECT_NE(reports.find("TO-STDERR\r|"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("\r\r|"), std::string::npos) << reports;
    // The program's end is the end of the plugin's input, once the relay has
    // seen it: the plugin holds only its standard streams, not a copy of a
    // terminal the program writes to, and its output ends with it.
    static_cast<void>(read_until(&pipeline, "never", 60000));
    EXPECT_EQ(pipeline.relay.program_fd, -1) << "the relay has seen the end of the program's output";
    EXPECT_EQ(pipeline.relay.plugin_fd, -1) << "the relay has closed the plugin's input";
    EXPECT_EQ(exit_status_of(&pipeline, pipeline.program), 0);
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
