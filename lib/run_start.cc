// SPDX-License-Identifier: MIT
// vantrel_run_start: a keeper for the run, which starts the encoder on a
// terminal of its own and the plugin beside it, and says when both run.
#include "run.h"
#include "run_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// flac 1.3.0 dies on a terminal without columns; this is what a console has.
constexpr unsigned short DEFAULT_COLUMNS = 80;
constexpr unsigned short DEFAULT_ROWS = 24;
constexpr unsigned int KNOWN_FLAGS = VANTREL_RUN_GIVE_STDIN | VANTREL_RUN_GIVE_STDOUT;

// Reads the host's options as far as its `size` goes, the rest taken as
// zero. A newer host's fields beyond ours must be zero: a field this
// library does not know cannot be honoured. Returns 0, or -1 (EINVAL).
[[nodiscard]] int read_options(const vantrel_run_options* given, vantrel_run_options* options)
{
    *options = vantrel_run_options{};
    if (given == nullptr || given->size < VANTREL_RUN_OPTIONS_SIZE_0) {
        errno = EINVAL;
        return -1;
    }
    const size_t known = given->size < sizeof *options ? given->size : sizeof *options;
    std::memcpy(options, given, known);
    const auto* bytes = reinterpret_cast<const unsigned char*>(given);
    for (size_t at = known; at < given->size; ++at) {
        if (bytes[at] != 0) {
            errno = EINVAL;
            return -1;
        }
    }
    errno = EINVAL;
    if (options->encoder_argv == nullptr || options->encoder_argv[0] == nullptr ||
        options->plugin_argv == nullptr || options->plugin_argv[0] == nullptr || (options->flags & ~KNOWN_FLAGS) != 0)
        return -1;
    return 0;
}

// The line for a child that never ran its program: the program's name, or
// the folder it could not enter, and why.
void say_start_failure(const vantrel_run_options& options, const KeeperStartFailed& failed)
{
    const char* program = failed.child == KEEPER_PLUGIN ? options.plugin_argv[0] : options.encoder_argv[0];
    if (std::strcmp(failed.call, "chdir") == 0 && options.encoder_dir != nullptr)
        set_call_error(options.error, options.error_size, options.encoder_dir, failed.errnum);
    else if (std::strcmp(failed.call, "execvp") == 0)
        set_call_error(options.error, options.error_size, program, failed.errnum);
    else
        set_call_error(options.error, options.error_size, failed.call, failed.errnum);
}

// Waits for the keeper to say that both children run. A child that could
// not start gives its errno; the keeper then ends the run and says so.
[[nodiscard]] int wait_for_start(const vantrel_run_options& options, vantrel_run* run)
{
    int failure = 0;
    for (;;) {
        ReceivedRecord record;
        if (receive_record(run->keeper, true, &record) != 1) {
            set_call_error(options.error, options.error_size, "vantrel-keeper", errno);
            return -1;
        }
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
            failed.call[sizeof failed.call - 1] = '\0';
            failure = failed.errnum != 0 ? failed.errnum : ECHILD;
            say_start_failure(options, failed);
        } else if (record.kind == RECORD_END || record.kind == 0) {
            if (failure == 0)
                set_call_error(options.error, options.error_size, "vantrel-keeper", ECHILD);
            errno = failure != 0 ? failure : ECHILD;
            return -1;
        }
    }
}

[[nodiscard]] KeeperStart keeper_start(const vantrel_run_options& options)
{
    KeeperStart start;
    start.columns = options.columns != 0 ? options.columns : DEFAULT_COLUMNS;
    start.rows = options.rows != 0 ? options.rows : DEFAULT_ROWS;
    start.encoder_argv = options.encoder_argv;
    start.plugin_argv = options.plugin_argv;
    start.encoder_envp = options.encoder_envp;
    start.encoder_dir = options.encoder_dir;
    // -1 gives the keeper /dev/null there, which the encoder then reads.
    start.fds[0] = (options.flags & VANTREL_RUN_GIVE_STDIN) != 0 ? options.encoder_stdin : -1;
    start.given_stdout = (options.flags & VANTREL_RUN_GIVE_STDOUT) != 0;
    start.fds[1] = start.given_stdout ? options.encoder_stdout : -1;
    return start;
}

} // namespace

extern "C" int vantrel_run_start(const vantrel_run_options* given, vantrel_run** result)
{
    vantrel_run_options options;
    if (read_options(given, &options) != 0 || result == nullptr) {
        if (given != nullptr && given->size >= VANTREL_RUN_OPTIONS_SIZE_0)
            set_call_error_text(options.error, options.error_size, "%s: options without both commands, or with "
                                                                   "a field or flag this library does not know",
                                "vantrel_run_start");
        errno = EINVAL;
        return -1;
    }
    if (((options.flags & VANTREL_RUN_GIVE_STDIN) != 0 && options.encoder_stdin < 0) ||
        ((options.flags & VANTREL_RUN_GIVE_STDOUT) != 0 && options.encoder_stdout < 0)) {
        set_call_error(options.error, options.error_size, "vantrel_run_start: a given descriptor", EBADF);
        errno = EBADF;
        return -1;
    }
    // malloc, not new: the library needs nothing of the C++ runtime.
    void* memory = std::malloc(sizeof(vantrel_run));
    if (memory == nullptr) {
        set_call_error(options.error, options.error_size, "vantrel_run_start", errno);
        return -1;
    }
    auto* run = new (memory) vantrel_run{};
    run->starter = getpid();
    const KeeperStart start = keeper_start(options);
    const std::span<char> error(options.error, options.error != nullptr ? options.error_size : 0);
    if (start_keeper(start, &run->keeper, error) != 0 || wait_for_start(options, run) != 0) {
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
