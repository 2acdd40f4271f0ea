/* SPDX-License-Identifier: MIT */
/*
 * The delay from a plugin's report to the host's callback: runs ENCODER
 * with PLUGIN through libvantrel, woken by its descriptor, and for each
 * report whose message is the CLOCK_MONOTONIC time (ns) at which the plugin
 * wrote it, prints the delay in microseconds, one a line.
 *
 *   callback_delay 'ENCODER ...' 'PLUGIN ...'   (each run by /bin/sh -c)
 */
#define _POSIX_C_SOURCE 200809L
#include <vantrel.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const char *encoder[] = {"/bin/sh", "-c", argv[1], NULL};
    const char *plugin[] = {"/bin/sh", "-c", argv[2], NULL};
    struct vantrel_run_options options = {0};
    options.size = sizeof options;
    options.encoder_argv = encoder;
    options.plugin_argv = plugin;
    vantrel_run *run;
    if (vantrel_run_start(&options, &run) != 0)
        return 1;
    struct pollfd ready = {vantrel_run_fd(run), POLLIN, 0};
    for (;;) {
        struct vantrel_report report;
        char message[64];
        const int next = vantrel_run_next(run, &report, message, sizeof message);
        if (next == VANTREL_RUN_ENDED || next < 0)
            break;
        if (next == VANTREL_RUN_WAIT) {
            poll(&ready, 1, -1);
            continue;
        }
        if (report.kind == VANTREL_PROGRESS && report.message_length > 0)
            printf("%lld\n", (now_ns() - atoll(message)) / 1000);
    }
    vantrel_run_free(run);
    return 0;
}
