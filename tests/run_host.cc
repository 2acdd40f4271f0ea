// SPDX-License-Identifier: MIT
// A small host of libvantrel, built as hosts are: it runs encoder commands
// through the shared library in one of the ways hosts do that troubled
// runs before (a run started from a thread that ends at once, a host that
// ignores SIGCHLD or reaps every child itself, one that forks without exec,
// one killed mid-run), and prints how each run ended:
//
//   vantrel_test_host MODE ENCODER_COMMAND [GO_FILE]
//
// MODE thread:         the run starts in a thread that ends at once; once it
//                      has, GO_FILE is made, for the encoder to wait on
//      glib-pool:      the same from a task of GLib's thread pool whose
//                      thread is retired once the task is done (built
//                      where GLib is there)
//      ignore-sigchld: SIGCHLD ignored; three runs at once
//      reap-all:       a SIGCHLD handler that reaps every child; three runs
//      fork:           a copy of the host, forked without exec, lives on
//      fork-free:      a copy forked without exec frees its copy of the run
//                      and exits (a destructor, an atexit handler); then
//                      GO_FILE is made
//      hold:           says "started" and follows the run until it is killed
//      fork-hold:      the same with a copy forked without exec, which says
//                      "copy=PID" and lives on when the host is killed
//
// Each run's end is one line: "exit=N signal=N stopped=N failed=N".
#include <vantrel.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if VANTREL_WITH_GLIB
#include <glib.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t MOST_RUNS = 3;

const char* encoder_command = nullptr;

[[nodiscard]] vantrel_run* start_run()
{
    const std::array<const char*, 4> encoder = {"/bin/sh", "-c", encoder_command, nullptr};
    const std::array<const char*, 4> plugin = {"/bin/sh", "-c", "cat >/dev/null", nullptr};
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.data();
    options.plugin_argv = plugin.data();
    vantrel_run* run = nullptr;
    if (vantrel_run_start(&options, &run) != 0) {
        std::fprintf(stderr, "vantrel_run_start: %s\n", std::strerror(errno));
        return nullptr;
    }
    return run;
}

// Follows the runs until each has ended, and prints each one's end.
[[nodiscard]] int follow(std::array<vantrel_run*, MOST_RUNS> runs, size_t count)
{
    size_t left = count;
    std::array<bool, MOST_RUNS> over{};
    while (left > 0) {
        std::array<pollfd, MOST_RUNS> ready{};
        for (size_t i = 0; i < count; ++i)
            ready[i] = pollfd{over[i] ? -1 : vantrel_run_fd(runs[i]), POLLIN, 0};
        if (poll(ready.data(), count, -1) < 0 && errno != EINTR)
            return 1;
        for (size_t i = 0; i < count; ++i) {
            int next = VANTREL_RUN_REPORT;
            while (!over[i] && (next = vantrel_run_next(runs[i], nullptr, nullptr, 0)) == VANTREL_RUN_REPORT) {
            }
            if (over[i] || next == VANTREL_RUN_WAIT)
                continue;
            if (next < 0) {
                std::fprintf(stderr, "vantrel_run_next: %s\n", std::strerror(errno));
                return 1;
            }
            vantrel_outcome outcome{};
            vantrel_run_outcome(runs[i], &outcome, nullptr, 0);
            std::printf("exit=%d signal=%d stopped=%d failed=%d\n", outcome.exit_status, outcome.signal,
                        outcome.plugin_stopped, outcome.plugin_failed);
            std::fflush(stdout);
            over[i] = true;
            --left;
        }
    }
    for (size_t i = 0; i < count; ++i)
        vantrel_run_free(runs[i]);
    return 0;
}

void* start_in_thread(void* result)
{
    *static_cast<vantrel_run**>(result) = start_run();
    return nullptr;
}

// Lets the encoder go on once the thread that started its run has ended.
[[nodiscard]] int go_on(vantrel_run* run, const char* go_file)
{
    if (run == nullptr)
        return 1;
    const int go = open(go_file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (go < 0)
        return 1;
    close(go);
    return follow({run}, 1);
}

[[nodiscard]] int from_a_thread(const char* go_file)
{
    vantrel_run* run = nullptr;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, start_in_thread, &run) != 0 || pthread_join(thread, nullptr) != 0)
        return 1;
    return go_on(run, go_file);
}

#if VANTREL_WITH_GLIB
struct PoolStart {
    vantrel_run* run = nullptr;
    pid_t thread = -1; // the pool thread that ran the task
};

void start_in_pool(gpointer data, gpointer)
{
    auto* start = static_cast<PoolStart*>(data);
    start->thread = gettid();
    start->run = start_run();
}

// True once the task's thread is gone from the process, as GLib retires it.
[[nodiscard]] bool thread_retired(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread);
    for (int tries = 0; tries < 10000; ++tries) {
        if (access(path.c_str(), F_OK) != 0)
            return true;
        g_thread_pool_stop_unused_threads();
        g_usleep(1000);
    }
    return false;
}

[[nodiscard]] int from_a_pool_task(const char* go_file)
{
    PoolStart start;
    g_thread_pool_set_max_unused_threads(0);
    GThreadPool* pool = g_thread_pool_new(start_in_pool, nullptr, 1, FALSE, nullptr);
    if (pool == nullptr || !g_thread_pool_push(pool, &start, nullptr))
        return 1;
    g_thread_pool_free(pool, FALSE, TRUE); // waits for the task
    if (!thread_retired(start.thread)) {
        std::fputs("the pool thread was never retired\n", stderr);
        return 1;
    }
    return go_on(start.run, go_file);
}
#endif

void reap_every_child(int)
{
    const int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

[[nodiscard]] int three_runs()
{
    std::array<vantrel_run*, MOST_RUNS> runs{};
    for (vantrel_run*& run : runs) {
        run = start_run();
        if (run == nullptr)
            return 1;
    }
    return follow(runs, runs.size());
}

[[nodiscard]] int with_a_forked_copy()
{
    vantrel_run* run = start_run();
    if (run == nullptr)
        return 1;
    const pid_t copy = fork();
    if (copy == 0) {
        pause(); // holds a copy of every descriptor of the host's
        _exit(0);
    }
    const int result = follow({run}, 1);
    // The copy still holds the run's socket: the run ended without it.
    std::printf("copy-alive=%d\n", copy > 0 && waitpid(copy, nullptr, WNOHANG) == 0 ? 1 : 0);
    if (copy > 0) {
        kill(copy, SIGKILL);
        waitpid(copy, nullptr, 0);
    }
    return result;
}

[[nodiscard]] int with_a_copy_that_frees(const char* go_file)
{
    vantrel_run* run = start_run();
    if (run == nullptr)
        return 1;
    const pid_t copy = fork();
    if (copy == 0) {
        vantrel_run_free(run);
        _exit(0);
    }
    int status = 0;
    if (copy < 0 || waitpid(copy, &status, 0) != copy || !WIFEXITED(status))
        return 1;
    return go_on(run, go_file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    encoder_command = argv[2];
    const std::string_view mode = argv[1];
    if (mode == "thread" && argc == 4)
        return from_a_thread(argv[3]);
#if VANTREL_WITH_GLIB
    if (mode == "glib-pool" && argc == 4)
        return from_a_pool_task(argv[3]);
#endif
    if (mode == "ignore-sigchld") {
        signal(SIGCHLD, SIG_IGN);
        return three_runs();
    }
    if (mode == "reap-all") {
        struct sigaction action {};
        action.sa_handler = reap_every_child;
        action.sa_flags = SA_RESTART;
        sigaction(SIGCHLD, &action, nullptr);
        return three_runs();
    }
    if (mode == "fork")
        return with_a_forked_copy();
    if (mode == "fork-free" && argc == 4)
        return with_a_copy_that_frees(argv[3]);
    if (mode == "hold" || mode == "fork-hold") {
        vantrel_run* run = start_run();
        if (run == nullptr)
            return 1;
        if (mode == "fork-hold") {
            const pid_t copy = fork();
            if (copy == 0) {
                pause();
                _exit(0);
            }
            std::printf("copy=%d\n", static_cast<int>(copy));
        }
        std::puts("started");
        std::fflush(stdout);
        return follow({run}, 1);
    }
    return 2;
}
