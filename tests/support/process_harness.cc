// SPDX-License-Identifier: MIT
#include "process_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr auto WAIT_STEP = std::chrono::milliseconds(10);
constexpr auto GRACE_AFTER_INTERRUPT = std::chrono::seconds(5);
// Long enough for the plugin's next attempt and the tester's next poll.
constexpr auto POLLS_AFTER_FINISH = std::chrono::seconds(2);

[[noreturn]] void exec_in_new_group(const std::vector<std::string>& argv, FILE* out, FILE* err)
{
    setpgid(0, 0);
    // A shell starts background jobs with SIGINT ignored, and exec keeps
    // that; the run must stop at the interrupt as it does from a terminal.
    signal(SIGINT, SIG_DFL);
    const int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, STDIN_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    std::perror("execv");
    _exit(127);
}

// Waits for `pid` until `deadline`, which moves to POLLS_AFTER_FINISH from
// the moment `finished_file` (if not empty) appears; true once it has been reaped.
bool reap_before(pid_t pid, std::chrono::steady_clock::time_point deadline, const std::string& finished_file,
                 int* status)
{
    bool finished = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, status, WNOHANG) == pid)
            return true;
        if (!finished && !finished_file.empty() && access(finished_file.c_str(), F_OK) == 0) {
            finished = true;
            deadline = std::min(deadline, std::chrono::steady_clock::now() + POLLS_AFTER_FINISH);
        }
        std::this_thread::sleep_for(WAIT_STEP);
    }
    return false;
}

ProcessRun run_until(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                     const std::string& finished_file)
{
    ProcessRun run;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr || argv.empty())
        return run;
    const pid_t pid = fork();
    if (pid == 0)
        exec_in_new_group(argv, out, err);
    setpgid(pid, pid);
    const auto start = std::chrono::steady_clock::now();
    if (!reap_before(pid, start + limit, finished_file, &run.status)) {
        kill(-pid, SIGINT);
        if (!reap_before(pid, std::chrono::steady_clock::now() + GRACE_AFTER_INTERRUPT, "", &run.status)) {
            kill(-pid, SIGKILL);
            waitpid(pid, &run.status, 0);
        }
    }
    kill(-pid, SIGKILL); // children that outlived their leader
    run.out = read_all(out);
    run.err = read_all(err);
    return run;
}

} // namespace

std::string read_all(FILE* file)
{
    std::string text;
    if (file == nullptr)
        return text;
    std::rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

ProcessRun run_process(const std::vector<std::string>& argv, std::chrono::milliseconds duration)
{
    return run_until(argv, duration, "");
}

ProcessRun run_tester(std::string_view program, std::string_view plugin,
                      std::chrono::milliseconds duration)
{
    return run_process({VANTREL_TESTER, std::string(program), std::string(plugin)}, duration);
}

ProcessRun run_tester_until(std::string_view program, std::string_view plugin,
                            const std::string& finished_file, std::chrono::milliseconds limit)
{
    return run_until({VANTREL_TESTER, std::string(program), std::string(plugin)}, limit, finished_file);
}

std::vector<double> decoded_progress(std::string_view tester_out)
{
    constexpr std::string_view marker = "Report type : progress, Progress : ";
    std::vector<double> values;
    for (size_t at = tester_out.find(marker); at != std::string_view::npos;
         at = tester_out.find(marker, at + 1)) {
        const std::string number(tester_out.substr(at + marker.size(), 32));
        values.push_back(std::strtod(number.c_str(), nullptr));
    }
    return values;
}

int count_of(std::string_view text, std::string_view needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

bool program_available(std::string_view program)
{
    const std::string command = "command -v " + std::string(program) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string fixture_path(std::string_view name)
{
    return std::string(VANTREL_FIXTURES) + "/" + std::string(name);
}

std::string shell_quote(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
