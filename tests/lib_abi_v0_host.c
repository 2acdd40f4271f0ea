/* SPDX-License-Identifier: MIT */
/*
 * A host built against the first version of the run options: its struct is
 * frozen here as that version's header had it, so that this host keeps
 * running against every later library, which has more options. Its reader
 * and vantrel_run_next are the first version's too, bound to the version
 * node VANTREL_0 as a host linked against that library has them: a report
 * of a kind added since (a file report) must read as an unknown kind. It
 * runs a stand-in encoder with a stand-in plugin and checks the run's end.
 */
#include <vantrel.h>

#include <poll.h>
#include <stdio.h>
#include <string.h>

int first_read_report(const char *line, size_t length, struct vantrel_report *report, char *message,
                      size_t message_size);
int first_run_next(vantrel_run *run, struct vantrel_report *report, char *message, size_t message_size);
__asm__(".symver first_read_report, vantrel_read_report@VANTREL_0");
__asm__(".symver first_run_next, vantrel_run_next@VANTREL_0");

/* A file report, as the first version reads it: no report of its kind. */
static int reads_as_unknown_kind(const char *line)
{
    struct vantrel_report report;
    const int kind = first_read_report(line, strlen(line), &report, NULL, 0);
    return kind == VANTREL_REJECTED && report.kind == VANTREL_REJECTED && report.rejection == VANTREL_UNKNOWN_KIND;
}

struct frozen_run_options_0 {
    size_t size;
    const char *const *encoder_argv;
    const char *const *plugin_argv;
    unsigned short columns;
    unsigned short rows;
    unsigned int flags;
    int encoder_stdin;
};

/* The library still takes this size, and has options beyond it (C99 has
 * no static assertion: an array of negative size fails the build). */
typedef char first_version_size[sizeof(struct frozen_run_options_0) >= VANTREL_RUN_OPTIONS_SIZE_0 ? 1 : -1];
typedef char options_added_since[sizeof(struct frozen_run_options_0) < sizeof(struct vantrel_run_options) ? 1 : -1];

int main(void)
{
    const char *encoder[] = {"sh", "-c", "test \"$(readlink /proc/$$/fd/0)\" = /dev/null && echo ' 50%'", NULL};
    const char *plugin[] = {"sh", "-c", "grep -q 50% && echo '[F 1 1 \"x.wav\"]' && echo '[P 0.5]'", NULL};
    if (!reads_as_unknown_kind("[F 1 1 \"x.wav\"]")) {
        fprintf(stderr, "the first version's reader gives a file report a kind\n");
        return 1;
    }
    struct frozen_run_options_0 options;
    /* Garbage after the host's struct, where later options lie, must not be read. */
    unsigned char room[sizeof(struct vantrel_run_options) + 64];
    memset(room, 0xa5, sizeof room);
    memset(&options, 0, sizeof options);
    options.size = sizeof options;
    options.encoder_argv = encoder;
    options.plugin_argv = plugin;
    memcpy(room, &options, sizeof options);
    vantrel_run *run;
    if (vantrel_run_start((const struct vantrel_run_options *)(const void *)room, &run) != 0) {
        perror("vantrel_run_start");
        return 1;
    }
    struct pollfd ready = {vantrel_run_fd(run), POLLIN, 0};
    double progress = -1.0;
    int unknown = 0;
    int next;
    for (;;) {
        struct vantrel_report report;
        next = first_run_next(run, &report, NULL, 0);
        if (next == VANTREL_RUN_REPORT && report.kind == VANTREL_PROGRESS)
            progress = report.progress;
        else if (next == VANTREL_RUN_REPORT && report.kind == VANTREL_REJECTED &&
                 report.rejection == VANTREL_UNKNOWN_KIND)
            unknown++;
        else if (next == VANTREL_RUN_REPORT)
            break; /* a kind the first version did not know */
        else if (next == VANTREL_RUN_WAIT)
            poll(&ready, 1, -1);
        else if (next != VANTREL_RUN_REPORT)
            break;
    }
    struct vantrel_outcome outcome;
    vantrel_run_outcome(run, &outcome, NULL, 0);
    vantrel_run_free(run);
    if (next != VANTREL_RUN_ENDED || outcome.exit_status != 0 || progress != 0.5 || unknown != 1) {
        fprintf(stderr, "next %d, exit status %d, progress %g, unknown kinds %d\n", next, outcome.exit_status,
                progress, unknown);
        return 1;
    }
    return 0;
}
