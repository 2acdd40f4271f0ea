// SPDX-License-Identifier: MIT
#include "pipeline.h"

#include "eintr.h"
#include "pty_pair.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t SHELL_ARGV_SLOTS = 4;
// The size of pair A when the tester runs on no terminal: an encoder that
// lays out its progress by the width must not find 0 columns.
constexpr WindowSize DEFAULT_WINDOW = {24, 80};

// A heap copy of `text` that lives as long as the process.
[[nodiscard]] char* copy_for_ever(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

// A standard stream that the tester was started without is opened on
// /dev/null, so that no descriptor of its own takes that number: the
// tester's output would go into a pair, and the children would get a pair
// as their standard input or error.
[[nodiscard]] int open_missing_standard_streams(ProcessError* error)
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is `fd` itself, since those below it are open.
        const int opened = retry_on_eintr([] { return open("/dev/null", O_RDWR); });
        if (opened != fd) {
            set_process_error(error, "open /dev/null", opened < 0 ? errno : EBADF);
            return -1;
        }
    }
    return 0;
}

// The size of the terminal the tester runs on, or DEFAULT_WINDOW.
[[nodiscard]] WindowSize tester_window_size()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        winsize window{};
        if (ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
            return WindowSize{window.ws_row, window.ws_col};
    }
    return DEFAULT_WINDOW;
}

// Where the plugin's reports go: pair B, or with `report_pipe` a pipe.
[[nodiscard]] int open_report_channel(bool report_pipe, PtyPair* channel, ProcessError* error)
{
    if (!report_pipe)
        return open_pty_pair(BSD_PTY_DIR, DEFAULT_WINDOW, channel, error);
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        set_process_error(error, "pipe2", errno);
        return -1;
    }
    *channel = PtyPair{ends[0], ends[1]};
    return 0;
}

[[nodiscard]] int make_non_blocking(int fd, ProcessError* error)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        set_process_error(error, "fcntl", errno);
        return -1;
    }
    return 0;
}

// Says on standard error, as perror does, why a child never ran its program.
void report_exec_failure(const char* what, const ChildFailure& failure)
{
    if (failure.call == nullptr)
        return;
    std::array<char, 128> reason{};
    const char* message = strerror_r(failure.errnum, reason.data(), reason.size());
    if (std::strcmp(failure.call, "execvp") == 0)
        std::fprintf(stderr, "%s: %s\n", what, message);
    else
        std::fprintf(stderr, "%s: %s: %s\n", what, failure.call, message);
}

// Waits until the keeper has started both children, saying on standard
// error why one of them never ran its program (that one ends with status
// 127 and is no failure here). -1 when neither could be forked.
[[nodiscard]] int wait_for_start(Pipeline* pipeline)
{
    ProcessError fork_error;
    for (;;) {
        ReceivedRecord record;
        if (receive_record(pipeline->keeper, true, &record) != 1 || record.kind == RECORD_END || record.kind == 0) {
            print_error("Cannot fork", fork_error.text[0] != '\0' ? fork_error.text.data() : nullptr);
            return -1;
        }
        if (record.kind == RECORD_STARTED && record.size == sizeof(KeeperStarted)) {
            KeeperStarted started{};
            std::memcpy(&started, record.payload.data(), sizeof started);
            // Each child leads a process group of its own, so that ending it
            // also ends what its shell started (the stages of a pipeline).
            pipeline->program = Child{started.encoder_pid, true, false, 0};
            pipeline->plugin = Child{started.plugin_pid, true, false, 0};
            return 0;
        }
        if (record.kind != RECORD_START_FAILED || record.size != sizeof(KeeperStartFailed))
            continue;
        KeeperStartFailed failed{};
        std::memcpy(&failed, record.payload.data(), sizeof failed);
        if (std::strcmp(failed.call, "fork") == 0)
            set_process_error(&fork_error, "fork", failed.errnum);
        else
            report_exec_failure(failed.child == KEEPER_PLUGIN ? "Failed to exec plugin"
                                                              : "Failed to exec the specified program",
                                ChildFailure{failed.call, failed.errnum});
    }
}

// The plugin's input carries the program's output as the program's own
// terminal made it: written into it again, it must not be changed twice
// (LF to CR LF, say).
[[nodiscard]] int pass_bytes_unchanged(int slave, ProcessError* error)
{
    termios settings{};
    if (tcgetattr(slave, &settings) != 0) {
        set_process_error(error, "tcgetattr", errno);
        return -1;
    }
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(slave, TCSANOW, &settings) != 0) {
        set_process_error(error, "tcsetattr", errno);
        return -1;
    }
    return 0;
}

// Opens the program's terminal, pair A and the report channel, and readies
// the tester's ends of them; nothing is left open on failure.
[[nodiscard]] int open_channels(bool report_pipe, PtyPair* program_terminal, PtyPair* pair_a, PtyPair* reports)
{
    ProcessError error;
    const WindowSize window = tester_window_size();
    if (open_missing_standard_streams(&error) != 0 ||
        open_pty_pair(BSD_PTY_DIR, window, program_terminal, &error) != 0) {
        print_error("Cannot open pty/tty pair", error.text.data());
        return -1;
    }
    if (open_pty_pair(BSD_PTY_DIR, window, pair_a, &error) != 0 ||
        open_report_channel(report_pipe, reports, &error) != 0 || make_non_blocking(reports->master, &error) != 0 ||
        make_non_blocking(program_terminal->master, &error) != 0 || make_non_blocking(pair_a->slave, &error) != 0 ||
        pass_bytes_unchanged(pair_a->slave, &error) != 0) {
        close_pty_pair(program_terminal);
        close_pty_pair(pair_a);
        close_pty_pair(reports);
        print_error("Cannot open pty/tty pair", error.text.data());
        return -1;
    }
    return 0;
}

} // namespace

void print_error(const char* text, const char* reason)
{
    if (reason != nullptr)
        std::fprintf(stderr, "Error : %s (%s)\n", text, reason);
    else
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

int start_pipeline(char** program_argv, char** plugin_argv, bool report_pipe, Pipeline* pipeline)
{
    PtyPair program_terminal; // master: read by the tester; slave: the program's output
    PtyPair pair_a;           // master: the plugin's input; slave: written by the tester
    PtyPair reports;          // master: the tester's end; slave: the plugin's output
    if (open_channels(report_pipe, &program_terminal, &pair_a, &reports) != 0)
        return -1;
    // The plugin reads pair A and writes to the report channel, with the
    // tester's standard error; the program reads the tester's standard input.
    KeeperStart start;
    start.mode = KEEPER_WATCH;
    start.encoder_argv = program_argv;
    start.plugin_argv = plugin_argv;
    start.fds = {STDIN_FILENO, reports.slave, STDERR_FILENO, -1, pair_a.master, program_terminal.slave};
    const int started = start_keeper(start, &pipeline->keeper);
    const int start_errno = errno;
    close(program_terminal.slave);
    close(pair_a.master);
    close(reports.slave);
    pipeline->relay.program_fd = program_terminal.master;
    pipeline->relay.plugin_fd = pair_a.slave;
    pipeline->report_fd = reports.master;
    if (started != 0 && start_errno == ELIBACC) {
        print_error("Cannot fork", "vantrel-keeper is missing or cannot run");
    } else if (started != 0) {
        ProcessError error;
        set_process_error(&error, "posix_spawn", start_errno);
        print_error("Cannot fork", error.text.data());
    }
    if (started != 0 || wait_for_start(pipeline) != 0) {
        reap_keeper(&pipeline->keeper);
        close_keeper_link(&pipeline->keeper);
        for (int* fd : {&pipeline->report_fd, &pipeline->relay.program_fd, &pipeline->relay.plugin_fd}) {
            close(*fd);
            *fd = -1;
        }
        return -1;
    }
    return 0;
}
