// SPDX-License-Identifier: MIT
// A process run that a fault test watches while it runs: its memory, whether
// it is still alive, files it leaves, before it is interrupted like Ctrl-C.
#pragma once

#include "process_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct WatchedRun {
    pid_t pid = -1; // the leader of the run's process group
    FILE* out = nullptr;
    FILE* err = nullptr;
    bool ended = false; // the leader has ended and been reaped
    int status = -1;    // as waitpid reported it then
};

namespace fault_process {

constexpr auto WAIT_STEP = std::chrono::milliseconds(20);
constexpr auto GRACE_AFTER_INTERRUPT = std::chrono::seconds(5);

// Runs `command` with the three standard streams given and no other
// descriptor, as from a login shell.
[[noreturn]] inline void exec_shell(const std::string& command, int input, int output, int error)
{
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    // A shell starts background jobs with SIGINT ignored, and exec keeps
    // that; the run must stop at the interrupt as it does from a terminal.
    signal(SIGINT, SIG_DFL);
    execl("/bin/bash", "/bin/bash", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace fault_process

// What a run left in the file at `path`; empty when there is none.
inline std::string file_text(const std::filesystem::path& path)
{
    return read_all(std::fopen(path.c_str(), "rb"));
}

// Starts `command` through /bin/bash -c as the leader of a new process group,
// its output and error collected in files. Its standard input is the output
// of `input_command` through a pipe of a megabyte, so that a reader finds
// plenty waiting, the writer in the same group; or /dev/null when
// `input_command` is empty. Returns false when nothing started.
inline bool start_watched(const std::string& command, const std::string& input_command, WatchedRun* run)
{
    run->out = std::tmpfile();
    run->err = std::tmpfile();
    const int null_fd = open("/dev/null", O_RDWR);
    int feed[2] = {-1, -1};
    if (run->out == nullptr || run->err == nullptr || null_fd < 0 || (!input_command.empty() && pipe(feed) != 0))
        return false;
    constexpr int deep_pipe_bytes = 1 << 20;
    if (!input_command.empty())
        fcntl(feed[1], F_SETPIPE_SZ, deep_pipe_bytes); // a shallower pipe still works
    const int input = input_command.empty() ? null_fd : feed[0];
    run->pid = fork();
    if (run->pid == 0) {
        setpgid(0, 0);
        fault_process::exec_shell(command, input, fileno(run->out), fileno(run->err));
    }
    setpgid(run->pid, run->pid);
    if (!input_command.empty()) {
        const pid_t writer = fork();
        if (writer == 0) {
            setpgid(0, run->pid);
            fault_process::exec_shell(input_command, null_fd, feed[1], null_fd);
        }
        setpgid(writer, run->pid);
        close(feed[0]);
        close(feed[1]);
    }
    close(null_fd);
    return run->pid > 0;
}

// True while the leader has not ended; it is reaped once it has.
inline bool still_running(WatchedRun* run)
{
    if (!run->ended && waitpid(run->pid, &run->status, WNOHANG) == run->pid)
        run->ended = true;
    return !run->ended;
}

// A number from /proc/PID/FILE, given as "FIELD: NUMBER ...", such as VmRSS
// in status (kB) or rchar in io (bytes); -1 if absent.
inline long proc_number(pid_t pid, std::string_view file, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + std::string(file));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(std::string(field) + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// A field of /proc/PID/status in kB, such as "VmRSS" or "VmHWM"; -1 if absent.
inline long memory_kib(pid_t pid, std::string_view field)
{
    return proc_number(pid, "status", field);
}

// The shell command that makes the tester the leader of its run itself.
inline std::string tester_command(std::string_view program, std::string_view plugin)
{
    return "exec " + shell_quote(VANTREL_TESTER) + " " + shell_quote(program) + " " + shell_quote(plugin);
}

// Waits until `path` exists or `timeout` has passed; true if it exists.
inline bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(fault_process::WAIT_STEP);
    return std::filesystem::exists(path);
}

// Interrupts the run's group as Ctrl-C does, reaps the leader, kills what is
// left of the group and returns what the run printed.
inline ProcessRun stop_watched(WatchedRun* run)
{
    ProcessRun result;
    if (run->pid > 0) {
        kill(-run->pid, SIGINT);
        const auto deadline = std::chrono::steady_clock::now() + fault_process::GRACE_AFTER_INTERRUPT;
        while (still_running(run) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(fault_process::WAIT_STEP);
        kill(-run->pid, SIGKILL);
        if (!run->ended && waitpid(run->pid, &run->status, 0) == run->pid)
            run->ended = true;
        result.status = run->status;
    }
    result.out = read_all(run->out);
    result.err = read_all(run->err);
    run->out = run->err = nullptr;
    return result;
}

// Waits up to `timeout` for the leader to end by itself; true if it has.
inline bool wait_for_end(WatchedRun* run, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (still_running(run) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(fault_process::WAIT_STEP);
    return run->ended;
}

// Waits up to `timeout` for the leader to end by itself, then stops the run.
inline ProcessRun finish_watched(WatchedRun* run, std::chrono::milliseconds timeout)
{
    [[maybe_unused]] const bool ended = wait_for_end(run, timeout);
    return stop_watched(run);
}
