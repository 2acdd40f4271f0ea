/* SPDX-License-Identifier: MIT */
/*
 * N runs at once in one host of the library: each runs ENCODER with PLUGIN,
 * and one poll on every run's descriptor drives them all until each has
 * ended. In the words, "{n}" stands for the run's number (0 to N - 1), so
 * that each run can write a file of its own.
 *
 *   vantrel_many_runs N ENCODER_WORD... -- PLUGIN_WORD...
 *
 * Exits 0 when every run ended with its encoder's status 0, 1 otherwise,
 * 2 on a bad command line.
 */
#define _POSIX_C_SOURCE 200809L
#include <vantrel.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MOST_RUNS = 256, MOST_WORDS = 64, WORD_BYTES = 4096, USAGE_STATUS = 2 };

static const char RUN_NUMBER[] = "{n}";

/* `word` with the first "{n}" made `number`, into `room`. */
static const char *numbered(const char *word, int number, char *room)
{
    const char *at = strstr(word, RUN_NUMBER);
    if (at == NULL)
        return word;
    snprintf(room, WORD_BYTES, "%.*s%d%s", (int)(at - word), word, number, at + strlen(RUN_NUMBER));
    return room;
}

/* Fills `argv` with `count` words numbered for run `number`, and NULL. */
static void numbered_argv(char **words, int count, int number, const char **argv, char (*room)[WORD_BYTES])
{
    for (int i = 0; i < count; ++i)
        argv[i] = numbered(words[i], number, room[i]);
    argv[count] = NULL;
}

static int start_run(char **encoder, int encoder_words, char **plugin, int plugin_words, int number,
                     vantrel_run **run)
{
    static char encoder_room[MOST_WORDS][WORD_BYTES];
    static char plugin_room[MOST_WORDS][WORD_BYTES];
    const char *encoder_argv[MOST_WORDS + 1];
    const char *plugin_argv[MOST_WORDS + 1];
    numbered_argv(encoder, encoder_words, number, encoder_argv, encoder_room);
    numbered_argv(plugin, plugin_words, number, plugin_argv, plugin_room);
    char error[256] = "";
    struct vantrel_run_options options = {0};
    options.size = sizeof options;
    options.encoder_argv = encoder_argv;
    options.plugin_argv = plugin_argv;
    options.error = error;
    options.error_size = sizeof error;
    if (vantrel_run_start(&options, run) != 0) {
        fprintf(stderr, "vantrel_many_runs: run %d: %s\n", number, error);
        return -1;
    }
    return 0;
}

/* Takes what run `i` has; returns 1 once it has ended, 0 while it goes on. */
static int serve(vantrel_run *run)
{
    for (;;) {
        struct vantrel_report report;
        char message[256];
        const int next = vantrel_run_next(run, &report, message, sizeof message);
        if (next == VANTREL_RUN_ENDED || next < 0)
            return 1;
        if (next == VANTREL_RUN_WAIT)
            return 0;
    }
}

int main(int argc, char **argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 0;
    int split = 2;
    while (split < argc && strcmp(argv[split], "--") != 0)
        ++split;
    const int encoder_words = split - 2;
    const int plugin_words = argc - split - 1;
    if (count < 1 || count > MOST_RUNS || encoder_words < 1 || plugin_words < 1 || encoder_words > MOST_WORDS ||
        plugin_words > MOST_WORDS) {
        fputs("usage: vantrel_many_runs N ENCODER_WORD... -- PLUGIN_WORD...\n", stderr);
        return USAGE_STATUS;
    }
    static vantrel_run *runs[MOST_RUNS];
    static struct pollfd ready[MOST_RUNS];
    for (int i = 0; i < count; ++i) {
        if (start_run(argv + 2, encoder_words, argv + split + 1, plugin_words, i, &runs[i]) != 0)
            return 1;
        ready[i] = (struct pollfd){vantrel_run_fd(runs[i]), POLLIN, 0};
    }
    int left = count;
    while (left > 0) {
        poll(ready, (nfds_t)count, -1);
        for (int i = 0; i < count; ++i) {
            if (ready[i].fd >= 0 && ready[i].revents != 0 && serve(runs[i])) {
                ready[i].fd = -1; /* ended: out of the loop */
                --left;
            }
        }
    }
    int status = 0;
    for (int i = 0; i < count; ++i) {
        struct vantrel_outcome outcome;
        vantrel_run_outcome(runs[i], &outcome, NULL, 0);
        status |= outcome.exit_status != 0;
        vantrel_run_free(runs[i]);
    }
    return status;
}
