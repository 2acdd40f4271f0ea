// SPDX-License-Identifier: MIT
// vantrel_run_start: a keeper for the run, which starts the encoder on a
// terminal of its own and the plugin beside it, and says when both run.
#include "run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// flac 1.3.0 dies on a terminal without columns; this is what a console has.
constexpr unsigned short DEFAULT_COLUMNS = 80;
constexpr unsigned short DEFAULT_ROWS = 24;

[[nodiscard]] bool valid(const vantrel_run_options* options)
{
    return options != nullptr && options->encoder_argv != nullptr && options->encoder_argv[0] != nullptr &&
           options->plugin_argv != nullptr && options->plugin_argv[0] != nullptr;
}

// Waits for the keeper to say that both children run. A child that could
// not start gives its errno; the keeper then ends the run and says so.
[[nodiscard]] int wait_for_start(vantrel_run* run)
{
    int failure = 0;
    for (;;) {
        ReceivedRecord record;
        if (receive_record(run->keeper, true, &record) != 1)
            return -1;
        if (record.kind == RECORD_STARTED && record.size == sizeof(KeeperStarted) && failure == 0) {
            KeeperStarted started{};
            std::memcpy(&started, record.payload.data(), sizeof started);
            run->encoder_pid = started.encoder_pid;
            run->plugin_pid = started.plugin_pid;
            return 0;
        }
        if (record.kind == RECORD_START_FAILED && record.size == sizeof(KeeperStartFailed)) {
            KeeperStartFailed failed{};
            std::memcpy(&failed, record.payload.data(), sizeof failed);
            failure = failed.errnum != 0 ? failed.errnum : ECHILD;
        } else if (record.kind == RECORD_END || record.kind == 0) {
            errno = failure != 0 ? failure : ECHILD;
            return -1;
        }
    }
}

} // namespace

extern "C" int vantrel_run_start(const vantrel_run_options* options, vantrel_run** result)
{
    if (!valid(options) || result == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // malloc, not new: the library needs nothing of the C++ runtime.
    void* memory = std::malloc(sizeof(vantrel_run));
    if (memory == nullptr)
        return -1;
    auto* run = new (memory) vantrel_run{};
    run->starter = getpid();
    KeeperStart start;
    start.columns = options->columns != 0 ? options->columns : DEFAULT_COLUMNS;
    start.rows = options->rows != 0 ? options->rows : DEFAULT_ROWS;
    start.encoder_argv = options->encoder_argv;
    start.plugin_argv = options->plugin_argv;
    start.fds[0] = options->encoder_stdin;
    if (start_keeper(start, &run->keeper) != 0 || wait_for_start(run) != 0) {
        const int saved = errno;
        reap_keeper(&run->keeper);
        close_keeper_link(&run->keeper);
        release_run(run);
        errno = saved;
        return -1;
    }
    *result = run;
    return 0;
}
