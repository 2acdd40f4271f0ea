/* SPDX-License-Identifier: MIT */
/*
 * A GLib host: four runs of one encoder at once, each followed by a GSource
 * on its descriptor. The second run is cancelled as soon as it starts, and
 * the fourth started at once, while the cancelled run's watch waits for its
 * end. Prints each run's reports and outcome; exits 1 when a run's
 * descriptor changed between its start and its free, or a run was marked
 * cancelled that was not (or the other way round).
 *
 *   vantrel-example-glib-host [--table FILE] flac -f -o track.flac track.wav
 */
#include <vantrel.h>

#include <glib-unix.h>
#include <glib.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#define RUN_COUNT 4
#define CANCELLED_RUN 1

struct job {
    int number;
    vantrel_run *run;
    int fd; /* the descriptor as the run started: it must not change */
    struct host *host;
};

struct host {
    const char *plugin_argv[VANTREL_PLUGIN_WORDS];
    const char *const *encoder_argv;
    struct job jobs[RUN_COUNT];
    int going;
    int failed;
    GMainLoop *loop;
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
        job->host->failed = 1;
    }
}

/* Called by the main loop each time the run's descriptor is readable. */
static gboolean on_ready(gint fd, GIOCondition condition, gpointer data)
{
    (void)condition;
    struct job *job = data;
    if (fd != job->fd || vantrel_run_fd(job->run) != job->fd) {
        printf("run %d: descriptor %d is no longer %d\n", job->number, vantrel_run_fd(job->run), job->fd);
        job->host->failed = 1;
    }
    struct vantrel_report report;
    char message[1024];
    int next;
    while ((next = vantrel_run_next(job->run, &report, message, sizeof message)) == VANTREL_RUN_REPORT) {
        if (report.kind == VANTREL_PROGRESS)
            printf("run %d: progress %.1f%%\n", job->number, report.progress * 100.0);
        else if (report.kind == VANTREL_WARNING || report.kind == VANTREL_ERROR)
            printf("run %d: %s: %s\n", job->number, report.kind == VANTREL_WARNING ? "warning" : "error", message);
    }
    if (next == VANTREL_RUN_WAIT)
        return G_SOURCE_CONTINUE;
    if (next < 0) {
        printf("run %d: %s\n", job->number, strerror(errno));
        job->host->failed = 1;
    }
    print_outcome(job);
    /* The source goes when this returns, before the loop polls again, so
     * no poll ever sees the number after the free closes it. */
    vantrel_run_free(job->run);
    job->run = NULL;
    if (--job->host->going == 0)
        g_main_loop_quit(job->host->loop);
    return G_SOURCE_REMOVE;
}

static int start_job(struct host *host, int number)
{
    char error[512] = "";
    struct vantrel_run_options options = {0};
    options.size = sizeof options;
    options.encoder_argv = host->encoder_argv;
    options.plugin_argv = host->plugin_argv;
    options.error = error;
    options.error_size = sizeof error;
    struct job *job = &host->jobs[number];
    job->number = number;
    job->host = host;
    if (vantrel_run_start(&options, &job->run) != 0) {
        fprintf(stderr, "run %d: %s\n", number, error);
        return -1;
    }
    job->fd = vantrel_run_fd(job->run);
    g_unix_fd_add(job->fd, G_IO_IN, on_ready, job);
    host->going++;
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
    struct host host = {0};
    if (vantrel_plugin_lookup(table, argv[first], &plugin, error, sizeof error) != 0 ||
        vantrel_plugin_argv(&plugin, host.plugin_argv, VANTREL_PLUGIN_WORDS) != 0) {
        fprintf(stderr, "%s\n", error[0] != '\0' ? error : strerror(errno));
        return 2;
    }
    host.encoder_argv = (const char *const *)(argv + first);
    host.loop = g_main_loop_new(NULL, FALSE);
    int started = 0;
    for (int number = 0; number < RUN_COUNT && started == number; number++) {
        if (start_job(&host, number) == 0)
            started++;
        /* The cancelled run's end comes through its descriptor, which stays
         * open and watched while the next run starts. */
        if (number == CANCELLED_RUN && started == number + 1 && vantrel_run_cancel(host.jobs[number].run) != 0) {
            printf("run %d: cancel: %s\n", number, strerror(errno));
            host.failed = 1;
        }
    }
    if (host.going > 0)
        g_main_loop_run(host.loop);
    g_main_loop_unref(host.loop);
    return host.failed || started < RUN_COUNT ? 1 : 0;
}
