// SPDX-License-Identifier: MIT
// Encoder commands that leave behind what real encoder commands may (a
// grandchild that ignores SIGTERM, one in a session of its own holding the
// terminal), for the tests that a run owns every process it starts,
// whichever host runs it and however that host ends.
#pragma once

#include "process_harness.h"
#include "temp_folder.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// How long the kit may take to end all that is left of a run: it gives
// SIGTERM half a second before SIGKILL. Polled, never waited out.
constexpr auto RUN_GONE_LIMIT = std::chrono::seconds(2);

// A command for /bin/sh -c that starts both grandchildren, each of which
// writes its process id into `folder`, and then waits for ever.
std::string stubborn_encoder(const TempFolder& folder);

// The two grandchildren's process ids, once both have written them; empty
// when they have not within the harness's patience.
std::vector<pid_t> stubborn_grandchildren(const TempFolder& folder);

// A command that starts a grandchild in a session of its own holding the
// terminal, writes its process id into `folder`, then exits with `status`.
std::string encoder_leaving_a_session(const TempFolder& folder, int status);

// The process id that encoder_leaving_a_session() wrote, or -1.
pid_t session_grandchild(const TempFolder& folder);

// Every descendant of `host` once the grandchildren `wanted` are among
// them: all the processes of its runs. Empty if they never are.
std::vector<pid_t> run_processes(pid_t host, const std::vector<pid_t>& wanted);

// The run's keeper among the children of `host`, or -1.
pid_t keeper_of(pid_t host);

// How a program of the kit, started with `launch` on stubborn_encoder(folder),
// fared once `signal_number` reached it.
struct ProgramSignalled {
    bool started = false;  // the run, its keeper and its grandchildren were there
    bool ended = false;    // the program ended
    bool all_gone = false; // and every process of its run, in time
};

// Sends `signal_number` to the program that `launch` starts.
ProgramSignalled signal_the_program(const Launch& launch, const TempFolder& folder, int signal_number);

// How a program of the kit, started with `launch` on stubborn_encoder(folder),
// fared once its keeper was killed outright (the out-of-memory killer).
struct KeeperKilled {
    bool started = false;      // the run, its keeper and its grandchildren were there
    bool groups_gone = false;  // all of the run but the grandchild in a session of its own, in time
    bool ended = false;        // the program ended by itself
    ProcessRun run{};
};

// Kills the keeper of the run `launch` starts; the grandchild in a session
// of its own, which nothing of the kit can reach then, is killed here.
KeeperKilled kill_the_keeper(const Launch& launch, const TempFolder& folder);
