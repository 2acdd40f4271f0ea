// SPDX-License-Identifier: MIT
// Runs the kit's real binaries as a user would, in a process group of their
// own, and collects what they print.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct ProcessRun {
    std::string out;  // everything the process group wrote on standard output
    std::string err;  // and on standard error
    int status = -1;  // as waitpid reports it for the group leader
};

// Starts `argv` as the leader of a new process group, standard input on
// /dev/null. If it is still running after `duration`, sends SIGINT to the
// group, as Ctrl-C does, and waits for it to end.
ProcessRun run_process(const std::vector<std::string>& argv, std::chrono::milliseconds duration);

// Runs the tester on the two command lines for `duration`, then interrupts it.
ProcessRun run_tester(std::string_view program, std::string_view plugin,
                      std::chrono::milliseconds duration);

// Runs the tester until `finished_file` appears (the program command creates
// it when the encoder is done), then lets it poll for two more seconds and
// interrupts it; interrupts it after `limit` at the latest. For real encoder
// runs, whose length depends on the machine and its load.
ProcessRun run_tester_until(std::string_view program, std::string_view plugin,
                            const std::string& finished_file, std::chrono::milliseconds limit);

// The progress values of the tester's decoded progress reports, in order.
std::vector<double> decoded_progress(std::string_view tester_out);

// Everything written to `file` from its start; closes it.
std::string read_all(FILE* file);

// Counts the occurrences of `needle` in `text`.
int count_of(std::string_view text, std::string_view needle);

// True when `program` is found on PATH.
bool program_available(std::string_view program);

// The path of a file under tests/fixtures.
std::string fixture_path(std::string_view name);

// Wraps `text` in single quotes for a shell command line.
std::string shell_quote(std::string_view text);
