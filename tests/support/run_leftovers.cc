// SPDX-License-Identifier: MIT
#include "run_leftovers.h"

#include "proc_files.h"
#include "process_harness.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// A line of shell that writes the shell's process id to `file` whole, then
// becomes `rest`.
std::string announcing(const TempFolder& folder, const std::string& file, const std::string& rest)
{
    // The rename makes the file appear with the number already in it, so announced() may read it
    // as soon as it exists. exec keeps the process id, so the number written is that of `rest`
    // itself.
    const std::string path = folder.file(file);
    return "echo $$ > " + path + ".tmp && mv " + path + ".tmp " + path + "; exec " + rest;
}

pid_t announced(const TempFolder& folder, const std::string& file)
{
    if (!wait_for_file(folder.file(file)))
        return -1;
    return static_cast<pid_t>(std::stol(file_text(folder.file(file))));
}

} // namespace

std::string stubborn_encoder(const TempFolder& folder)
{
    // An ignored signal stays ignored across exec, so SIGTERM does not end the first sleep; setsid
    // takes the second out of the run's process group. The last sleep, in the foreground, keeps
    // the encoder itself alive.
    return "sh -c " + shell_quote("trap '' TERM; " + announcing(folder, "ignores-term", "sleep 600")) + " & " +
           "setsid sh -c " + shell_quote(announcing(folder, "own-session", "sleep 600")) + " & sleep 600";
}

std::vector<pid_t> stubborn_grandchildren(const TempFolder& folder)
{
    const pid_t ignores_term = announced(folder, "ignores-term");
    const pid_t own_session = announced(folder, "own-session");
    if (ignores_term <= 0 || own_session <= 0)
        return {};
    // The order matters: kill_the_keeper() takes the second as the one in a session of its own.
    return {ignores_term, own_session};
}

std::string encoder_leaving_a_session(const TempFolder& folder, int status)
{
    const std::string path = folder.file("own-session");
    // The loop holds the exit back until the id is in place, so the encoder cannot end before its
    // grandchild has moved to its own session.
    return "setsid sh -c " + shell_quote("echo $$ > " + path + ".tmp && mv " + path + ".tmp " + path +
                                         "; exec sleep 600") +
           " & while [ ! -e " + path + " ]; do sleep 0.01; done; exit " + std::to_string(status);
}

pid_t session_grandchild(const TempFolder& folder)
{
    return announced(folder, "own-session");
}

std::vector<pid_t> run_processes(pid_t host, const std::vector<pid_t>& wanted)
{
    std::vector<pid_t> found;
    // With nothing wanted all_of would hold at once, so an empty list, as from grandchildren that
    // never reported, gives an empty result without polling. Otherwise `found` keeps the snapshot
    // of the poll that succeeded.
    const bool all_there = !wanted.empty() && wait_until([&] {
        found = descendants_of(host);
        return std::all_of(wanted.begin(), wanted.end(), [&](pid_t pid) {
            return std::find(found.begin(), found.end(), pid) != found.end();
        });
    });
    return all_there ? found : std::vector<pid_t>{};
}

pid_t keeper_of(pid_t host)
{
    for (const pid_t child : children_of(host)) {
        std::string name;
        // A child that has gone meanwhile leaves `name` empty and is passed over. The kernel keeps
        // at most 15 characters of a name here; this one has 14.
        std::ifstream("/proc/" + std::to_string(child) + "/comm") >> name;
        if (name == "vantrel-keeper")
            return child;
    }
    return -1;
}

ProgramSignalled signal_the_program(const Launch& launch, const TempFolder& folder, int signal_number)
{
    ProgramSignalled result;
    WatchedRun run;
    if (start_process(launch, &run) != 0)
        return result;
    // Listed before the signal: once the host has ended, its processes have other parents and can
    // no longer be found from it.
    const std::vector<pid_t> processes = run_processes(run.pid, stubborn_grandchildren(folder));
    // The keeper, the encoder, its sleep, the plugin and both grandchildren.
    result.started = processes.size() >= 6 && kill(run.pid, signal_number) == 0;
    if (result.started) {
        result.ended = wait_for_end(&run);
        result.all_gone = wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT);
    }
    stop_watched(&run);
    return result;
}

KeeperKilled kill_the_keeper(const Launch& launch, const TempFolder& folder)
{
    KeeperKilled result;
    WatchedRun run;
    if (start_process(launch, &run) != 0)
        return result;
    const std::vector<pid_t> grandchildren = stubborn_grandchildren(folder);
    std::vector<pid_t> processes = run_processes(run.pid, grandchildren);
    const pid_t keeper = keeper_of(run.pid);
    // The keeper, the encoder, its sleep, the plugin and both grandchildren.
    result.started = processes.size() >= 6 && keeper > 0 && kill(keeper, SIGKILL) == 0;
    if (result.started) {
        // This grandchild is left out of the wait, as it outlives the keeper, and is killed below
        // before the program's end is awaited.
        std::erase(processes, grandchildren[1]);
        result.groups_gone = wait_until([&] { return all_gone(processes); }, RUN_GONE_LIMIT);
        kill(grandchildren[1], SIGKILL);
        static_cast<void>(wait_until([&] { return all_gone({grandchildren[1]}); }));
        result.ended = wait_for_end(&run);
    }
    result.run = stop_watched(&run);
    return result;
}
