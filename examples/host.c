/* SPDX-License-Identifier: MIT */
/*
 * A host written against libvantrel: runs an encoder with the plugin the
 * table names for it, prints each report as it comes, and ends with the
 * encoder's exit status.
 *
 *   vantrel-example-host flac -f -o track.flac track.wav
 */
#include <vantrel.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

static int print_reports(vantrel_run *run)
{
    struct vantrel_report report;
    char message[1024];
    int next;
    while ((next = vantrel_run_next(run, &report, message, sizeof message)) == VANTREL_RUN_REPORT) {
        if (report.kind == VANTREL_PROGRESS)
            printf("progress %.1f%%\n", report.progress * 100.0);
        else if (report.kind == VANTREL_WARNING || report.kind == VANTREL_ERROR)
            printf("%s: %s\n", report.kind == VANTREL_WARNING ? "warning" : "error", message);
    }
    return next;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s ENCODER [ARGS...]\n", argv[0]);
        return 2;
    }
    /* Each failure says which program or file in `error`. */
    char error[512] = "";
    struct vantrel_plugin plugin;
    const char *plugin_argv[VANTREL_PLUGIN_WORDS];
    if (vantrel_plugin_lookup(NULL, argv[1], &plugin, error, sizeof error) != 0 ||
        vantrel_plugin_argv(&plugin, plugin_argv, VANTREL_PLUGIN_WORDS) != 0) {
        fprintf(stderr, "%s\n", error[0] != '\0' ? error : strerror(errno));
        return 2;
    }
    /* A zeroed struct, its size set, takes every default: the encoder
     * reads /dev/null and writes to its terminal. */
    struct vantrel_run_options options = {0};
    options.size = sizeof options;
    options.encoder_argv = (const char *const *)(argv + 1);
    options.plugin_argv = plugin_argv;
    options.error = error;
    options.error_size = sizeof error;
    vantrel_run *run;
    if (vantrel_run_start(&options, &run) != 0) {
        fprintf(stderr, "%s\n", error);
        return 127;
    }
    /* A GUI hands this descriptor to its event loop; poll stands in for it. */
    struct pollfd ready = {vantrel_run_fd(run), POLLIN, 0};
    int next;
    while ((next = print_reports(run)) == VANTREL_RUN_WAIT)
        poll(&ready, 1, -1);
    struct vantrel_outcome outcome;
    char last[1024];
    vantrel_run_outcome(run, &outcome, last, sizeof last);
    if (outcome.exit_status != 0) {
        char lines[4096];
        vantrel_run_encoder_lines(run, lines, sizeof lines);
        fputs(lines, stderr);
    }
    vantrel_run_free(run);
    if (next < 0)
        return 1;
    /* As a shell gives it: 128 + the signal that ended the encoder. */
    return outcome.signal != 0 ? 128 + outcome.signal : outcome.exit_status;
}
