// SPDX-License-Identifier: MIT
// vantrel-keeper MODE HOST_PID COLUMNS ROWS STDOUT DIR N E ENCODER_WORD... ENV_WORD... PLUGIN_WORD...
//
// The keeper of one run, started by a host of the kit (libvantrel, the
// tester) with its socket as descriptor 3. It starts the encoder and the
// plugin, reaps them and every orphan of the run, and tells the host over
// the socket what happens. When the host ends, however it ends, or asks
// for the end, the keeper kills all that is left of the run and exits: no
// process of a run outlives it or its host.
#include "keeper_loop.h"
#include "keeper_setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct KeeperArgs {
    bool follow = false;
    pid_t host = -1;
    unsigned short columns = 0;
    unsigned short rows = 0;
    bool given_stdout = false;     // the encoder writes to the keeper's standard output
    const char* encoder_dir = nullptr;
    char** encoder_argv = nullptr; // NULL-terminated, on the heap
    char** encoder_envp = nullptr; // likewise; nullptr for the keeper's own
    char** plugin_argv = nullptr;
};

[[nodiscard]] bool read_number(const char* text, long most, long* number)
{
    char* end = nullptr;
    errno = 0;
    *number = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *number >= 0 && *number <= most;
}

// Copies `count` words from `from` into a NULL-terminated vector on the heap.
[[nodiscard]] char** copy_words(char** from, size_t count)
{
    auto** words = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
    if (words != nullptr)
        std::memcpy(words, from, count * sizeof(char*));
    return words;
}

[[nodiscard]] int read_args(int argc, char** argv, KeeperArgs* args)
{
    if (argc < KEEPER_FIXED_ARGS + 2)
        return -1;
    long host = 0;
    long columns = 0;
    long rows = 0;
    long given_stdout = 0;
    long words = 0;
    long env_words = 0;
    const bool own_env = std::strcmp(argv[8], KEEPER_OWN_ENVIRONMENT) == 0;
    if (!read_number(argv[2], 1L << 30, &host) || !read_number(argv[3], 65535, &columns) ||
        !read_number(argv[4], 65535, &rows) || !read_number(argv[5], 1, &given_stdout) ||
        !read_number(argv[7], argc - KEEPER_FIXED_ARGS - 1, &words) || words == 0 ||
        (!own_env && !read_number(argv[8], argc - KEEPER_FIXED_ARGS - 1 - words, &env_words)))
        return -1;
    args->follow = std::strcmp(argv[1], KEEPER_FOLLOW) == 0;
    if (!args->follow && std::strcmp(argv[1], KEEPER_WATCH) != 0)
        return -1;
    args->host = static_cast<pid_t>(host);
    args->columns = static_cast<unsigned short>(columns);
    args->rows = static_cast<unsigned short>(rows);
    args->given_stdout = given_stdout != 0;
    args->encoder_dir = argv[6][0] != '\0' ? argv[6] : nullptr;
    const auto count = static_cast<size_t>(words);
    const auto env_count = static_cast<size_t>(env_words);
    args->encoder_argv = copy_words(argv + KEEPER_FIXED_ARGS, count);
    if (args->encoder_argv == nullptr)
        return -1;
    if (!own_env && (args->encoder_envp = copy_words(argv + KEEPER_FIXED_ARGS + count, env_count)) == nullptr)
        return -1;
    args->plugin_argv = argv + KEEPER_FIXED_ARGS + count + env_count;
    return 0;
}

// Tells the host why the run could not start, and ends what had started.
[[nodiscard]] int refuse(KeeperRun* run, const char* call)
{
    KeeperStartFailed record{KEEPER_ENCODER, errno, {}};
    std::strncpy(record.call, call, sizeof record.call - 1);
    queue_record(&run->link, RECORD_START_FAILED, &record, sizeof record);
    finish_run(run);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    KeeperArgs args;
    if (read_args(argc, argv, &args) != 0)
        return EXIT_FAILURE; // not started by a host of the kit
    KeeperRun run;
    run.follow = args.follow;
    run.host = args.host;
    const char* call = nullptr;
    const int first_unused = args.follow ? KEEPER_HOST_FD + 1 : KEEPER_PROGRAM_OUTPUT_FD + 1;
    if (set_up_keeper(first_unused, &run, &call) != 0)
        return refuse(&run, call);
    // A host that ended before the keeper could follow it sends no signal.
    if (getppid() != run.host)
        return EXIT_FAILURE;
    ChildStreams streams{STDIN_FILENO,          KEEPER_PROGRAM_OUTPUT_FD, KEEPER_PROGRAM_OUTPUT_FD,
                         KEEPER_PLUGIN_INPUT_FD, STDOUT_FILENO,            STDERR_FILENO,
                         args.encoder_envp,      args.encoder_dir};
    if (args.follow && open_follow_channels(args.columns, args.rows, args.given_stdout, &run, &streams, &call) != 0)
        return refuse(&run, call);
    const int started = start_children(args.encoder_argv, args.plugin_argv, streams, &run);
    drop_child_ends(&streams);
    if (started != 0) {
        finish_run(&run);
        return EXIT_FAILURE;
    }
    follow_run(&run);
    return EXIT_SUCCESS;
}
