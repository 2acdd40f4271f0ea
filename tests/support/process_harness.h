// SPDX-License-Identifier: MIT
// Runs the kit's real binaries as a user would, each run the leader of a
// process group of its own with only descriptors 0 to 2, and waits for what
// a test needs to see: never for a fixed time, always with a generous limit.
#pragma once

#include "proc_files.h"
#include "tester_output.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How long any wait lasts at most: only a broken run takes that long, so it
// may be generous enough for two loaded cores and a sanitized build.
constexpr auto PATIENCE = std::chrono::milliseconds(60000);
// How long a scratch build of the kit may take: a minute or two on two busy
// cores, where the whole test may take five.
constexpr auto BUILD_PATIENCE = std::chrono::milliseconds(240000);
// Every install from the build folder, cpack's too, writes its manifests
// into that folder: tests that install from it take this lock in turn
// (`flock INSTALL_LOCK COMMAND`).
constexpr const char* INSTALL_LOCK = VANTREL_BUILD_DIR "/install-from-tests.lock";

// How to start a run: `argv` (searched on PATH when argv[0] has no slash) or
// else `shell`, a command line for /bin/bash -c.
struct Launch {
    std::vector<std::string> argv{};
    std::string shell{};
    std::string input_file{};  // standard input read from this file, or
    std::string input_command{}; // from a pipe this command feeds, in the same group; else /dev/null
    std::string directory{};   // the working directory; empty for the test's own
    std::vector<std::string> environment{}; // NAME=value, on top of the test's environment
    bool errors_to_output = false;        // standard error into the output file, as on a terminal
};

// What a finished run printed and how it ended.
struct ProcessRun {
    std::string out;  // everything the process group wrote on standard output
    std::string err;  // and on standard error
    int status = -1;  // as waitpid reports it for the group leader
};

// A run in progress.
struct WatchedRun {
    pid_t pid = -1; // the leader of the run's process group
    FILE* out = nullptr;
    FILE* err = nullptr;
    bool ended = false; // the leader has ended and been reaped
    int status = -1;    // as waitpid reported it then
};

// Starts `launch` into `run`; 0, or -1 when nothing started. Makes the test
// process the reaper of the orphans of its runs, so that none lingers.
[[nodiscard]] int start_process(const Launch& launch, WatchedRun* run);

// Polls `condition` until it holds (true) or `limit` has passed (false).
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = PATIENCE);

// True while the leader has not ended; reaps it once it has.
bool still_running(WatchedRun* run);

// Waits until the leader ends by itself; true if it has.
bool wait_for_end(WatchedRun* run, std::chrono::milliseconds limit = PATIENCE);

// What the run has written on standard output so far.
std::string output_so_far(const WatchedRun& run);

// What the run has written on standard error so far.
std::string errors_so_far(const WatchedRun& run);

// Waits until the output so far satisfies `wanted`; false if the run ended or
// the limit passed without it.
bool wait_for_output(WatchedRun* run, const std::function<bool(std::string_view)>& wanted,
                     std::chrono::milliseconds limit = PATIENCE);

// Waits until the tester's output holds `count` decoded reports.
bool wait_for_reports(WatchedRun* run, int count, std::chrono::milliseconds limit = PATIENCE);

// Waits until `path` exists; true if it does.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit = PATIENCE);

// Waits until `pid` holds descriptors 0, 1 and 2 alone; true if it does. A
// program just started holds one more for a moment, while its dynamic loader
// opens its libraries; a descriptor it inherited stays, and fails the wait.
bool holds_only_standard_streams(pid_t pid, std::chrono::milliseconds limit = PATIENCE);

// Interrupts the run's group as Ctrl-C does, waits for the leader, kills and
// reaps what is left of the group, and returns what the run printed.
ProcessRun stop_watched(WatchedRun* run);

// Waits for the leader to end by itself, then stops the run as above.
ProcessRun finish_watched(WatchedRun* run, std::chrono::milliseconds limit = PATIENCE);

// Runs `launch` until it ends by itself; interrupted at `limit` at the latest.
ProcessRun run_to_end(const Launch& launch, std::chrono::milliseconds limit = PATIENCE);

// Runs `launch` until its output satisfies `wanted` or it ends, then interrupts it.
ProcessRun run_until_output(const Launch& launch, const std::function<bool(std::string_view)>& wanted,
                            std::chrono::milliseconds limit = PATIENCE);

// Runs `launch`, a tester, until it has shown `count` decoded reports, then interrupts it.
ProcessRun run_until_reports(const Launch& launch, int count, std::chrono::milliseconds limit = PATIENCE);

// The tester on the two command lines.
Launch tester_launch(std::string_view program, std::string_view plugin);

// The shell command that makes the tester the leader of its run itself.
std::string tester_command(std::string_view program, std::string_view plugin);

// Starts `command` through /bin/bash -c, fed by `input_command` (see Launch); false if nothing started.
bool start_watched(const std::string& command, const std::string& input_command, WatchedRun* run);

// Everything written to `file` from its start; closes it.
std::string read_all(FILE* file);

// What a run left in the file at `path`; empty when there is none.
std::string file_text(const std::filesystem::path& path);

// Counts the occurrences of `needle` in `text`.
int count_of(std::string_view text, std::string_view needle);

// True when `program` is found on PATH.
bool program_available(std::string_view program);

// The path of a file under tests/fixtures.
std::string fixture_path(std::string_view name);

// Wraps `text` in single quotes for a shell command line.
std::string shell_quote(std::string_view text);
