// SPDX-License-Identifier: MIT
#include "process_harness.h"

#include <kernel_calls.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

// Starts a command in a process group of its own, with an optional second process feeding its
// input, watches it by polling, then stops the group and hands back status and output. Output goes
// to temporary files, which can be read during the run and do not block the writer as a full pipe
// would. A WatchedRun passes through start_process, any waits, then stop_watched, which closes its
// files; the run_ functions take that whole path in one call.
constexpr auto WAIT_STEP = std::chrono::milliseconds(10);
// A pipe of a megabyte, so that a reader finds plenty waiting.
constexpr int DEEP_PIPE_BYTES = 1 << 20;

// Descriptors a child gets as its standard streams.
struct Streams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Call me in the child: joins group `group` (0: its own), sets the streams
// and execs; never returns.
[[noreturn]] void exec_child(const std::vector<char*>& argv, pid_t group, Streams streams, const Launch& launch)
{
    setpgid(0, group);
    // A shell starts background jobs with SIGINT ignored, and exec keeps
    // that; the run must stop at the interrupt as it does from a terminal.
    signal(SIGINT, SIG_DFL);
    // _exit, not exit: the child holds copies of the test's stdio buffers and exit handlers, which
    // must not run a second time.
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0)
        _exit(127);
    // putenv keeps the pointer itself; the strings in `launch` stay in place until exec copies
    // them.
    for (const std::string& setting : launch.environment)
        putenv(const_cast<char*>(setting.c_str()));
    // dup2 clears close-on-exec on the copies, so they outlive exec while the originals are
    // closed.
    dup2(streams.input, STDIN_FILENO);
    dup2(streams.output, STDOUT_FILENO);
    dup2(streams.error, STDERR_FILENO);
    // Descriptors the test opened without close-on-exec would otherwise pass on to the program.
    static_cast<void>(close_descriptors(STDERR_FILENO + 1, ~0U));
    execvp(argv[0], argv.data());
    _exit(127);
}

// The pointers lead into `words`, which must outlive them. exec needs the null at the end.
std::vector<char*> pointers_to(const std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (const std::string& word : words)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

pid_t fork_child(const std::vector<std::string>& argv, pid_t group, Streams streams, const Launch& launch)
{
    const std::vector<char*> pointers = pointers_to(argv);
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(pointers, group, streams, launch);
    // Set on both sides of the fork, so the group exists whichever side runs first: the feeder
    // joins it and kill(-pid) needs it. The later call changes nothing.
    if (pid > 0)
        setpgid(pid, group == 0 ? pid : group);
    return pid;
}

// The writer of the leader's input pipe, in the leader's group.
int start_feeder(const Launch& launch, pid_t group, int null_fd, int feed_end)
{
    // The feeder's own errors go to /dev/null; a command that wants them in the pipe adds 2>&1.
    const Streams streams{null_fd, feed_end, null_fd};
    return fork_child({"/bin/bash", "-c", launch.input_command}, group, streams, launch) > 0 ? 0 : -1;
}

// Reaps every ended member of `group` that is a child of this process.
void reap_group(pid_t group)
{
    // Ends at 0, when children remain but still run, and at -1, when none are left.
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
}

// What a run has written into `file` so far, read without moving it on.
std::string written_so_far(FILE* file)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // The run shares this file's offset, so a seek here would shift where it writes next; pread
    // leaves it alone. Without a file, pread fails on -1 and the text is empty.
    const int fd = file == nullptr ? -1 : fileno(file);
    while ((got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

ProcessRun run_then_stop(const Launch& launch, const std::function<bool(WatchedRun*)>& until)
{
    WatchedRun run;
    if (start_process(launch, &run) != 0)
        return ProcessRun{};
    // The answer is dropped: a run that timed out is stopped and returned like one that got there.
    until(&run);
    return stop_watched(&run);
}

} // namespace

int start_process(const Launch& launch, WatchedRun* run)
{
    // Orphans of the run are handed to this process instead of init, so reap_group can collect
    // them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    run->out = std::tmpfile();
    run->err = std::tmpfile();
    if (run->out == nullptr || run->err == nullptr)
        return -1;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    int feed[2] = {-1, -1};
    if (!launch.input_command.empty() && pipe2(feed, O_CLOEXEC) == 0)
        fcntl(feed[1], F_SETPIPE_SZ, DEEP_PIPE_BYTES); // a shallower pipe still works
    const int file_fd = launch.input_file.empty() ? -1 : open(launch.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    // A file goes before a command, and a command before /dev/null. If the chosen one could not be
    // opened this is -1, and nothing is forked.
    const int input = !launch.input_file.empty() ? file_fd : !launch.input_command.empty() ? feed[0] : null_fd;
    const Streams streams{input, fileno(run->out), launch.errors_to_output ? fileno(run->out) : fileno(run->err)};
    const std::vector<std::string> argv =
        launch.argv.empty() ? std::vector<std::string>{"/bin/bash", "-c", launch.shell} : launch.argv;
    int result = -1;
    // The leader goes first because its pid is the group the feeder joins.
    if (input >= 0 && null_fd >= 0 && (run->pid = fork_child(argv, 0, streams, launch)) > 0)
        result = feed[1] < 0 ? 0 : start_feeder(launch, run->pid, null_fd, feed[1]);
    // The parent must let go of both pipe ends: holding the writing end would keep the leader from
    // seeing the end of its input, holding the reading end would keep the feeder from noticing
    // that the leader is gone.
    for (const int fd : {feed[0], feed[1], file_fd, null_fd}) {
        if (fd >= 0)
            close(fd);
    }
    return result;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(WAIT_STEP);
    }
    return true;
}

bool still_running(WatchedRun* run)
{
    // An exit status can be collected only once; `ended` keeps later calls from waiting for a pid
    // already reaped.
    if (!run->ended && run->pid > 0 && waitpid(run->pid, &run->status, WNOHANG) == run->pid)
        run->ended = true;
    return !run->ended && run->pid > 0;
}

bool wait_for_end(WatchedRun* run, std::chrono::milliseconds limit)
{
    return wait_until([run] { return !still_running(run); }, limit);
}

std::string output_so_far(const WatchedRun& run)
{
    return written_so_far(run.out);
}

std::string errors_so_far(const WatchedRun& run)
{
    return written_so_far(run.err);
}

bool wait_for_output(WatchedRun* run, const std::function<bool(std::string_view)>& wanted,
                     std::chrono::milliseconds limit)
{
    // `wanted` gets the whole output from the start at each poll. The end of the run also stops
    // the wait, so a run that dies early does not use up the limit.
    bool seen = false;
    wait_until([&] { return (seen = wanted(output_so_far(*run))) || !still_running(run); }, limit);
    // Output that came just before the end still counts.
    return seen || wanted(output_so_far(*run));
}

bool wait_for_reports(WatchedRun* run, int count, std::chrono::milliseconds limit)
{
    return wait_for_output(run, [count](std::string_view out) { return decoded_report_count(out) >= count; }, limit);
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit)
{
    return wait_until([&path] { return std::filesystem::exists(path); }, limit);
}

bool holds_only_standard_streams(pid_t pid, std::chrono::milliseconds limit)
{
    // Just after the fork a child still holds copies of the test's descriptors, so one look could
    // come too early.
    return wait_until([pid] { return open_descriptors(pid) == std::vector<int>{0, 1, 2}; }, limit);
}

ProcessRun stop_watched(WatchedRun* run)
{
    ProcessRun result;
    if (run->pid > 0) {
        // The interrupt goes to the whole group, as Ctrl-C in a terminal does, and gives the run
        // time to finish its output before SIGKILL.
        if (still_running(run))
            kill(-run->pid, SIGINT);
        wait_for_end(run);
        kill(-run->pid, SIGKILL); // whatever outlived the leader, or the leader itself
        // May block, but SIGKILL cannot be caught, so the leader ends.
        if (!run->ended && waitpid(run->pid, &run->status, 0) == run->pid)
            run->ended = true;
        // The files are read only after this, so that a member still dying does not add output
        // later.
        wait_until([run] {
            reap_group(run->pid);
            return !group_alive(run->pid);
        });
        result.status = run->status;
    }
    result.out = read_all(run->out);
    result.err = read_all(run->err);
    // read_all has closed both; with null, a later output_so_far gives empty text.
    run->out = run->err = nullptr;
    return result;
}

ProcessRun finish_watched(WatchedRun* run, std::chrono::milliseconds limit)
{
    wait_for_end(run, limit);
    return stop_watched(run);
}

ProcessRun run_to_end(const Launch& launch, std::chrono::milliseconds limit)
{
    return run_then_stop(launch, [limit](WatchedRun* run) { return wait_for_end(run, limit); });
}

ProcessRun run_until_output(const Launch& launch, const std::function<bool(std::string_view)>& wanted,
                            std::chrono::milliseconds limit)
{
    return run_then_stop(launch, [&](WatchedRun* run) { return wait_for_output(run, wanted, limit); });
}

ProcessRun run_until_reports(const Launch& launch, int count, std::chrono::milliseconds limit)
{
    return run_then_stop(launch, [&](WatchedRun* run) { return wait_for_reports(run, count, limit); });
}

Launch tester_launch(std::string_view program, std::string_view plugin)
{
    return Launch{.argv = {VANTREL_TESTER, std::string(program), std::string(plugin)}};
}

std::string tester_command(std::string_view program, std::string_view plugin)
{
    // exec puts the tester in the shell's place, so the pid being watched and its status are the
    // tester's own.
    return "exec " + shell_quote(VANTREL_TESTER) + " " + shell_quote(program) + " " + shell_quote(plugin);
}

bool start_watched(const std::string& command, const std::string& input_command, WatchedRun* run)
{
    return start_process(Launch{.shell = command, .input_command = input_command}, run) == 0;
}

std::string read_all(FILE* file)
{
    std::string text;
    if (file == nullptr)
        return text;
    // The run's writes moved the shared offset to the end, so reading starts with a rewind. The
    // file is closed here, and file_text relies on null giving empty text.
    std::rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

std::string file_text(const std::filesystem::path& path)
{
    return read_all(std::fopen(path.c_str(), "rb"));
}

int count_of(std::string_view text, std::string_view needle)
{
    int count = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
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
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
