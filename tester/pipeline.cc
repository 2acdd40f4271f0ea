// SPDX-License-Identifier: MIT
#include "pipeline.h"

#include "pty_pair.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int EXEC_FAILED_STATUS = 127;
constexpr size_t SHELL_ARGV_SLOTS = 4;

// A heap copy of `text` that lives as long as the process.
[[nodiscard]] char* copy_for_ever(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

[[nodiscard]] int move_fd(int from, int to)
{
    int result = -1;
    do {
        result = dup2(from, to);
    } while (result < 0 && errno == EINTR);
    return result;
}

// A standard stream that the tester was started without is opened on
// /dev/null, so that no pseudo-terminal descriptor takes its number: the
// tester's own output would go into a pair, and the children would take a
// pair for their standard input, output or error.
[[nodiscard]] int open_missing_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is `fd` itself, since those below it are open.
        if (open("/dev/null", O_RDWR) != fd)
            return -1;
    }
    return 0;
}

// In a child whose exec or redirection failed: reports `what` on the
// standard error the child started with and ends it at once.
[[noreturn]] void fail_in_child(int saved_stderr, const char* what)
{
    const int failure = errno;
    if (saved_stderr >= 0 && move_fd(saved_stderr, STDERR_FILENO) < 0)
        _exit(EXEC_FAILED_STATUS); // no standard error left to report on
    errno = failure;
    std::perror(what);
    _exit(EXEC_FAILED_STATUS);
}

// Plugin child: reads master A, writes its reports on slave B; its standard
// error stays the tester's.
[[noreturn]] void exec_plugin(char** argv, int master_a, int slave_b)
{
    const int saved_stderr = dup(STDERR_FILENO);
    if (move_fd(master_a, STDIN_FILENO) < 0 || move_fd(slave_b, STDOUT_FILENO) < 0)
        fail_in_child(saved_stderr, "dup2");
    execvp(argv[0], argv);
    fail_in_child(saved_stderr, "Failed to exec plugin");
}

// Program child: both its output streams go to slave A; its standard input
// stays the tester's.
[[noreturn]] void exec_program(char** argv, int slave_a)
{
    const int saved_stderr = dup(STDERR_FILENO);
    if (move_fd(slave_a, STDOUT_FILENO) < 0 || move_fd(slave_a, STDERR_FILENO) < 0)
        fail_in_child(saved_stderr, "dup2");
    execvp(argv[0], argv);
    fail_in_child(saved_stderr, "Failed to exec the specified program");
}

} // namespace

void print_error(const char* text)
{
    std::fprintf(stderr, "Error : %s\n", text);
}

char** make_shell_argv(const char* command)
{
    auto** argv = static_cast<char**>(std::calloc(SHELL_ARGV_SLOTS, sizeof(char*)));
    if (argv == nullptr) {
        print_error("malloc failed");
        return nullptr;
    }
    const std::array<const char*, SHELL_ARGV_SLOTS - 1> texts = {"/bin/bash", "-c", command};
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        argv[slot] = copy_for_ever(texts[slot]);
        if (argv[slot] == nullptr) {
            print_error("Cannot allocate memory");
            return nullptr;
        }
    }
    return argv;
}

int start_pipeline(char** program_argv, char** plugin_argv, pid_t* program_pid, pid_t* plugin_pid,
                   int* report_fd)
{
    int master_a = -1, slave_a = -1, master_b = -1, slave_b = -1;
    if (open_missing_standard_streams() != 0 || find_pty_pair(&master_a, &slave_a) != 0) {
        print_error("Cannot open pty/tty pair");
        return -1;
    }
    if (find_pty_pair(&master_b, &slave_b) != 0) {
        close(master_a);
        close(slave_a);
        print_error("Cannot open pty/tty pair");
        return -1;
    }
    // What the parent has buffered must not be written again by a child.
    std::fflush(stdout);

    const pid_t plugin = fork();
    if (plugin < 0) {
        print_error("Cannot fork");
        return -1;
    }
    if (plugin == 0)
        exec_plugin(plugin_argv, master_a, slave_b);
    *plugin_pid = plugin;
    close(master_a);
    close(slave_b);
    *report_fd = master_b;

    const pid_t program = fork();
    if (program < 0) {
        print_error("Cannot fork");
        return -1;
    }
    if (program == 0)
        exec_program(program_argv, slave_a);
    *program_pid = program;
    close(slave_a);
    return 0;
}
