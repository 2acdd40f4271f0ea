/* SPDX-License-Identifier: MIT */
/*
 * Runs a command on this process's standard streams and saves its wall time
 * and CPU time, for the measurements of an encoder, a plugin or a host.
 *
 *   vantrel_timed_run RESULT_FILE COMMAND [ARGUMENT...]
 *
 * Once the command has ended, RESULT_FILE holds one line: the wall time in
 * seconds, the CPU time (user and system, from its exec to its end) in
 * seconds, the exit status as waitpid gives it, and this process's own CPU
 * time in seconds, so that a measurement of a whole process tree can take
 * away both. The file appears whole (it is renamed into place), so a reader
 * that waits for it never sees half a line. A small C program, so that what
 * it costs itself is a fraction of a millisecond.
 *
 * This process ignores SIGINT, while the command keeps the default action:
 * when the tester's process group is interrupted, as Ctrl-C does, the
 * command ends and its times are still saved.
 */
#define _DEFAULT_SOURCE /* wait4 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { USAGE_STATUS = 2, NOT_STARTED_STATUS = 127, PATH_BYTES = 4096 };

static double seconds_of(struct timeval time)
{
    return (double)time.tv_sec + (double)time.tv_usec / 1e6;
}

static double cpu_seconds(const struct rusage* usage)
{
    return seconds_of(usage->ru_utime) + seconds_of(usage->ru_stime);
}

static double monotonic_seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* Writes the result line into `path`, whole; 0, or -1 after saying why. */
static int save(const char* path, double wall, const struct rusage* usage, int status)
{
    struct rusage own;
    getrusage(RUSAGE_SELF, &own);
    char partial[PATH_BYTES];
    snprintf(partial, sizeof partial, "%s.partial", path);
    FILE* out = fopen(partial, "w");
    if (out == NULL) {
        perror(partial);
        return -1;
    }
    fprintf(out, "%.6f %.6f %d %.6f\n", wall, cpu_seconds(usage), status, cpu_seconds(&own));
    if (fclose(out) != 0 || rename(partial, path) != 0) {
        perror(path);
        return -1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fputs("usage: vantrel_timed_run RESULT_FILE COMMAND [ARGUMENT...]\n", stderr);
        return USAGE_STATUS;
    }
    signal(SIGINT, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const double start = monotonic_seconds();
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[2], NULL, &attributes, argv + 2, environ);
    if (failed != 0) {
        errno = failed;
        perror(argv[2]);
        return NOT_STARTED_STATUS;
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("wait4");
            return 1;
        }
    }
    return save(argv[1], monotonic_seconds() - start, &usage, status) == 0 ? 0 : 1;
}
