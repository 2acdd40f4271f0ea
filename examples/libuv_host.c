/* SPDX-License-Identifier: MIT */
/*
 * A libuv host: four runs of one encoder at once, each followed by a
 * uv_poll on its descriptor. The second run is cancelled as soon as it
 * starts, and the fourth started at once, while the cancelled run's poll
 * waits for its end. Prints each run's reports and outcome; exits 1 when a
 * run's descriptor changed between its start and its free, or a run was
 * marked cancelled that was not (or the other way round).
 *
 *   vantrel-example-libuv-host [--table FILE] flac -f -o track.flac track.wav
 */
/* libuv's header uses POSIX's thread types, which strict C99 hides. */
#define _POSIX_C_SOURCE 200809L

#include <vantrel.h>

#include <uv.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#define RUN_COUNT 4
#define CANCELLED_RUN 1

struct job {
    uv_poll_t poll; /* first, so that the handle is the job */
    int number;
    vantrel_run *run;
    int fd; /* the descriptor as the run started: it must not change */
    int *failed;
};

static void print_outcome(struct job *job)
{
    struct vantrel_outcome outcome;
    char last[1024];
    vantrel_run_outcome(job->run, &outcome, last, sizeof last);
    printf("run %d: ended exit %d signal %d cancelled %d last progress %.3f\n", job->number, outcome.exit_status,
           outcome.signal, outcome.cancelled, outcome.last.kind == VANTREL_PROGRESS ? outcome.last.progress : -1.0);
    if (outcome.cancelled != (job->number == CANCELLED_RUN)) {
        printf("run %d: marked cancelled %d\n", job->number, outcome.cancelled);
        *job->failed = 1;
    }
}

static void check_fd(struct job *job)
{
    if (vantrel_run_fd(job->run) != job->fd) {
        printf("run %d: descriptor %d is no longer %d\n", job->number, vantrel_run_fd(job->run), job->fd);
        *job->failed = 1;
    }
}

/* libuv lets go of the descriptor only here: the run, and with it the
 * descriptor, is freed after that. */
static void on_closed(uv_handle_t *handle)
{
    struct job *job = (struct job *)handle;
    check_fd(job);
    vantrel_run_free(job->run);
    job->run = NULL;
}

static void on_ready(uv_poll_t *poll, int status, int events)
{
    (void)events;
    struct job *job = (struct job *)poll;
    check_fd(job);
    struct vantrel_report report;
    char message[1024];
    int next = status < 0 ? -1 : VANTREL_RUN_WAIT;
    while (status >= 0 &&
           (next = vantrel_run_next(job->run, &report, message, sizeof message)) == VANTREL_RUN_REPORT) {
        if (report.kind == VANTREL_PROGRESS)
            printf("run %d: progress %.1f%%\n", job->number, report.progress * 100.0);
        else if (report.kind == VANTREL_WARNING || report.kind == VANTREL_ERROR)
            printf("run %d: %s: %s\n", job->number, report.kind == VANTREL_WARNING ? "warning" : "error", message);
    }
    if (next == VANTREL_RUN_WAIT)
        return;
    if (next < 0) {
        printf("run %d: %s\n", job->number, status < 0 ? uv_strerror(status) : strerror(errno));
        *job->failed = 1;
    }
    print_outcome(job);
    uv_poll_stop(poll);
    uv_close((uv_handle_t *)poll, on_closed);
}

static int start_job(uv_loop_t *loop, struct job *job, const struct vantrel_run_options *options)
{
    if (vantrel_run_start(options, &job->run) != 0) {
        fprintf(stderr, "run %d: %s\n", job->number, options->error);
        return -1;
    }
    job->fd = vantrel_run_fd(job->run);
    if (uv_poll_init(loop, &job->poll, job->fd) != 0 || uv_poll_start(&job->poll, UV_READABLE, on_ready) != 0) {
        fprintf(stderr, "run %d: no poll on descriptor %d\n", job->number, job->fd);
        vantrel_run_free(job->run);
        return -1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    const char *table = NULL;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--table") == 0) {
        table = argv[2];
        first = 3;
    }
    if (argc <= first) {
        fprintf(stderr, "usage: %s [--table FILE] ENCODER [ARGS...]\n", argv[0]);
        return 2;
    }
    char error[512] = "";
    struct vantrel_plugin plugin;
    const char *plugin_argv[VANTREL_PLUGIN_WORDS];
    if (vantrel_plugin_lookup(table, argv[first], &plugin, error, sizeof error) != 0 ||
        vantrel_plugin_argv(&plugin, plugin_argv, VANTREL_PLUGIN_WORDS) != 0) {
        fprintf(stderr, "%s\n", error[0] != '\0' ? error : strerror(errno));
        return 2;
    }
    struct vantrel_run_options options = {0};
    options.size = sizeof options;
    options.encoder_argv = (const char *const *)(argv + first);
    options.plugin_argv = plugin_argv;
    options.error = error;
    options.error_size = sizeof error;
    uv_loop_t *loop = uv_default_loop();
    struct job jobs[RUN_COUNT];
    int failed = 0;
    int started = 0;
    for (int number = 0; number < RUN_COUNT && started == number; number++) {
        jobs[number].number = number;
        jobs[number].failed = &failed;
        if (start_job(loop, &jobs[number], &options) == 0)
            started++;
        /* The cancelled run's end comes through its descriptor, which stays
         * open and polled while the next run starts. */
        if (number == CANCELLED_RUN && started == number + 1 && vantrel_run_cancel(jobs[number].run) != 0) {
            printf("run %d: cancel: %s\n", number, strerror(errno));
            failed = 1;
        }
    }
    /* Runs until every poll is closed, and so every run freed. */
    uv_run(loop, UV_RUN_DEFAULT);
    uv_loop_close(loop);
    return failed || started < RUN_COUNT ? 1 : 0;
}
