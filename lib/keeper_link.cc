// SPDX-License-Identifier: MIT
#include <keeper_link.h>

#include "code_place.h"
#include "run_error.h"

#include <eintr.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Both set by the build: the keeper's path from the folder of the code,
// and its absolute path under the configured prefix.
constexpr std::string_view KEEPER_FROM_HERE = VANTREL_KEEPER_FROM_HERE;
constexpr std::string_view KEEPER_INSTALLED = VANTREL_KEEPER_INSTALLED;
// Copies of the given descriptors go above these before the keeper gets
// them, so that setting one cannot overwrite the source of another.
constexpr int LIFTED_FD_FLOOR = 16;
constexpr size_t NUMBER_TEXT = 16;

// The keeper's arguments: the fixed ones, as text, and the commands.
struct KeeperArgv {
    std::array<std::array<char, NUMBER_TEXT>, 6> numbers{};
    char** words = nullptr; // on the heap
};

[[nodiscard]] size_t word_count(const char* const* argv)
{
    size_t count = 0;
    while (argv != nullptr && argv[count] != nullptr)
        ++count;
    return count;
}

[[nodiscard]] int make_argv(const char* path, const KeeperStart& start, KeeperArgv* argv)
{
    const size_t encoder_words = word_count(start.encoder_argv);
    const size_t env_words = word_count(start.encoder_envp);
    const size_t plugin_words = word_count(start.plugin_argv);
    const size_t all = KEEPER_FIXED_ARGS + encoder_words + env_words + plugin_words + 1;
    argv->words = static_cast<char**>(std::calloc(all, sizeof(char*)));
    if (argv->words == nullptr)
        return -1;
    const std::array<long, 6> numbers{static_cast<long>(getpid()), start.columns, start.rows,
                                      start.given_stdout ? 1L : 0L, static_cast<long>(encoder_words),
                                      static_cast<long>(env_words)};
    // Where each number goes among the fixed arguments.
    constexpr std::array<size_t, 6> places{2, 3, 4, 5, 7, 8};
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::snprintf(argv->numbers[i].data(), NUMBER_TEXT, "%ld", numbers[i]);
        argv->words[places[i]] = argv->numbers[i].data();
    }
    // posix_spawn takes char* const*; the keeper's copy is its own.
    argv->words[0] = const_cast<char*>(path);
    argv->words[1] = const_cast<char*>(start.mode);
    argv->words[6] = const_cast<char*>(start.encoder_dir != nullptr ? start.encoder_dir : "");
    if (start.encoder_envp == nullptr)
        argv->words[8] = const_cast<char*>(KEEPER_OWN_ENVIRONMENT);
    char** next = argv->words + KEEPER_FIXED_ARGS;
    std::memcpy(next, start.encoder_argv, encoder_words * sizeof(char*));
    next += encoder_words;
    if (env_words > 0)
        std::memcpy(next, start.encoder_envp, env_words * sizeof(char*));
    next += env_words;
    std::memcpy(next, start.plugin_argv, plugin_words * sizeof(char*));
    return 0;
}

// The file actions that give the keeper its descriptors 0 to 5 from
// `lifted`, copies of the host's that are closed on exec.
[[nodiscard]] int give_fds(const std::array<int, KEEPER_GIVEN_FDS>& lifted, posix_spawn_file_actions_t* actions)
{
    for (size_t slot = 0; slot < lifted.size(); ++slot) {
        const int target = static_cast<int>(slot);
        int failed = 0;
        if (lifted[slot] >= 0)
            failed = posix_spawn_file_actions_adddup2(actions, lifted[slot], target);
        else if (target <= STDERR_FILENO)
            failed = posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_RDWR, 0);
        if (failed != 0) {
            errno = failed;
            return -1;
        }
    }
    return 0;
}

// The keeper's own group, so that a terminal's Ctrl-C to the host's group
// leaves the ending to the host; no signal blocked; SIGCHLD at its
// default even where the host ignores it. Other signals the host ignores
// stay ignored for the encoder, as exec keeps them.
[[nodiscard]] int set_attributes(posix_spawnattr_t* attributes)
{
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    int failed = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                          POSIX_SPAWN_SETPGROUP);
    if (failed == 0)
        failed = posix_spawnattr_setsigmask(attributes, &none);
    if (failed == 0)
        failed = posix_spawnattr_setsigdefault(attributes, &defaults);
    if (failed == 0)
        failed = posix_spawnattr_setpgroup(attributes, 0);
    errno = failed;
    return failed == 0 ? 0 : -1;
}

[[nodiscard]] int spawn(const char* path, const KeeperStart& start, const std::array<int, KEEPER_GIVEN_FDS>& lifted,
                        pid_t* pid)
{
    KeeperArgv argv;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (make_argv(path, start, &argv) != 0)
        return -1;
    int failed = posix_spawn_file_actions_init(&actions);
    if (failed == 0) {
        failed = posix_spawnattr_init(&attributes);
        if (failed == 0) {
            failed = give_fds(lifted, &actions) != 0 || set_attributes(&attributes) != 0 ? errno : 0;
            if (failed == 0)
                failed = posix_spawn(pid, path, &actions, &attributes, argv.words, environ);
            posix_spawnattr_destroy(&attributes);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    std::free(argv.words);
    errno = failed;
    return failed == 0 ? 0 : -1;
}

void close_lifted(std::array<int, KEEPER_GIVEN_FDS>* lifted)
{
    for (int& fd : *lifted) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

} // namespace

int start_keeper(const KeeperStart& start, KeeperLink* link, std::span<char> error)
{
    std::array<char, PATH_MAX> path{};
    if (path_beside_code(KEEPER_FROM_HERE, KEEPER_INSTALLED, X_OK, path.data(), path.size()) != 0) {
        set_call_error(error.data(), error.size(), "vantrel-keeper", errno);
        return -1;
    }
    // Else the spawn's ENOENT would read as the encoder's.
    if (access(path.data(), X_OK) != 0) {
        set_call_error(error.data(), error.size(), path.data(), errno);
        errno = ELIBACC;
        return -1;
    }
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        set_call_error(error.data(), error.size(), "socketpair", errno);
        return -1;
    }
    std::array<int, KEEPER_GIVEN_FDS> given = start.fds;
    given[KEEPER_HOST_FD] = ends[1];
    std::array<int, KEEPER_GIVEN_FDS> lifted{-1, -1, -1, -1, -1, -1};
    const char* failed_at = "fcntl";
    int result = 0;
    for (size_t slot = 0; slot < given.size() && result == 0; ++slot) {
        if (given[slot] >= 0 && (lifted[slot] = fcntl(given[slot], F_DUPFD_CLOEXEC, LIFTED_FD_FLOOR)) < 0)
            result = -1;
    }
    if (result == 0) {
        failed_at = path.data();
        result = spawn(path.data(), start, lifted, &link->pid);
    }
    const int saved = errno;
    close_lifted(&lifted);
    close(ends[1]);
    if (result != 0) {
        close(ends[0]);
        set_call_error(error.data(), error.size(), failed_at, saved);
        errno = saved;
        return -1;
    }
    link->fd = ends[0];
    link->reaped = false;
    return 0;
}

int receive_record(const KeeperLink& link, bool wait, ReceivedRecord* record)
{
    std::array<char, KEEPER_RECORD_BYTES> bytes{};
    for (;;) {
        const ssize_t got = recv(link.fd, bytes.data(), bytes.size(), wait ? 0 : MSG_DONTWAIT);
        if (got >= 0) {
            record->kind = got > 0 ? static_cast<uint8_t>(bytes[0]) : 0;
            record->size = got > 0 ? static_cast<size_t>(got) - 1 : 0;
            std::memcpy(record->payload.data(), bytes.data() + 1, record->size);
            return 1;
        }
        if (errno == EAGAIN && !wait)
            return 0;
        // A host's event loop may have made the descriptor non-blocking
        // (libuv's uv_poll does): a wait then waits in poll.
        if (errno == EAGAIN) {
            pollfd readable{link.fd, POLLIN, 0};
            if (poll(&readable, 1, -1) < 0 && errno != EINTR)
                return -1;
            continue;
        }
        // A keeper that ended with a request unread resets the socket: the
        // error comes once, before the records that wait, which come next.
        if (errno != EINTR && errno != ECONNRESET)
            return -1;
    }
}

int send_request(const KeeperLink& link, KeeperRecord kind)
{
    const char byte = static_cast<char>(kind);
    if (retry_on_eintr([&] { return send(link.fd, &byte, 1, MSG_NOSIGNAL); }) == 1)
        return 0;
    return errno == EPIPE || errno == ECONNRESET ? 0 : -1;
}

void end_lost_run(pid_t encoder_group, pid_t plugin_group)
{
    for (const pid_t group : {encoder_group, plugin_group}) {
        if (group > 0)
            kill(-group, SIGKILL);
    }
}

void reap_keeper(KeeperLink* link)
{
    if (link->reaped || link->pid < 0)
        return;
    const pid_t pid = link->pid;
    // ECHILD where the host's own reaping came first, or SIGCHLD is ignored.
    [[maybe_unused]] const pid_t reaped = retry_on_eintr([pid] { return waitpid(pid, nullptr, 0); });
    link->reaped = true;
}

void close_keeper_link(KeeperLink* link)
{
    if (link->fd >= 0)
        close(link->fd);
    link->fd = -1;
}
