/* SPDX-License-Identifier: MIT */
/*
 * libvantrel: what a host needs to follow an encoder through its plugin.
 *
 *   vantrel_read_report   reads one report line (vantrel_read_file_report
 *                         the numbers of a file report)
 *   vantrel_plugin_find   finds the plugin that follows an encoder
 *   vantrel_run_*         runs an encoder with its plugin and hands over
 *                         the plugin's reports
 *
 * Usable from C99 and C++. Nothing here prints, and nothing keeps state
 * outside the objects a host holds. Calls return 0 or a count for success
 * and -1 for failure, with errno set; a NULL where a call needs an object
 * gives EINVAL (the void calls do nothing).
 *
 * Threads: vantrel_run_cancel and vantrel_run_fd may be called from any
 * thread at any time until vantrel_run_free, also while another thread is
 * in vantrel_run_next on the same run. The other calls on one run are made
 * from one thread at a time, and vantrel_run_free when no other call on it
 * runs. Different runs, and the calls that take no run, need no lock and
 * may run in any number of threads at once.
 *
 * The ABI: the shared library exports the vantrel_ names alone, those of
 * the first version in the version node VANTREL_0, and each call added
 * since in the node of the version that added it (VANTREL_0.2: the calls
 * of several input files). vantrel_read_report and vantrel_run_next give
 * file reports (VANTREL_FILE) from VANTREL_0.2 on; a host built against
 * the first version keeps their VANTREL_0 answers, in which a file report
 * is rejected as VANTREL_UNKNOWN_KIND, as that version promised of a
 * later kind. The static library's other names are C++ names of its own,
 * which a C host cannot clash with.
 */
#ifndef VANTREL_H
#define VANTREL_H

#include <stddef.h>
#include <sys/types.h>

#include "vantrel_version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VANTREL_API __attribute__((visibility("default")))
#else
#define VANTREL_API
#endif

/* The library's version, VANTREL_VERSION_NUMBER as it was built: a host
 * compares it with the header's to see which library it got. */
VANTREL_API int vantrel_version(void);

/* ---- Report lines ------------------------------------------------------ */

/* The kind of a report, the letter after its opening bracket. */
#define VANTREL_REJECTED (-1) /* the line is no valid report */
#define VANTREL_PROGRESS 0    /* [P 0.42] */
#define VANTREL_WARNING 1     /* [W "text"] */
#define VANTREL_ERROR 2       /* [E "text"] */
#define VANTREL_FILE 3        /* [F 2 3 "b.wav"]: from here on the encoder works
                                 on its input 2 of 3 (0 when the plugin
                                 does not know the count), named as the
                                 encoder prints it: the message. Since 0.2;
                                 a host that knows no such kind passes it
                                 over, as any kind it does not know. */

/* Why a line was rejected. */
#define VANTREL_ACCEPTED 0
#define VANTREL_NO_OPENING_BRACKET 1
#define VANTREL_PROGRESS_OUT_OF_RANGE 2 /* no number, or one outside 0 to 1 */
#define VANTREL_WARNING_WITHOUT_MESSAGE 3
#define VANTREL_ERROR_WITHOUT_MESSAGE 4
#define VANTREL_UNKNOWN_KIND 5 /* a later kind: pass it over quietly */
#define VANTREL_FILE_WITHOUT_PLACE 6 /* no place from 1, or a count below it */
#define VANTREL_FILE_WITHOUT_NAME 7

struct vantrel_report {
    int kind;              /* VANTREL_PROGRESS, _WARNING, _ERROR or _REJECTED */
    int rejection;         /* VANTREL_ACCEPTED, or why the line was rejected */
    double progress;       /* the number of a P line, -1 where it gives none */
    size_t message_length; /* the message's length in the line, NUL excluded;
                              more than the buffer held when it was cut */
};

/*
 * Reads the report in the first `length` bytes of `line` (a newline is
 * allowed; a NUL ends the text). Writes the message, cut to fit and always
 * terminated, into `message` of `message_size` bytes (none when it is 0),
 * and returns report->kind. Whether a warning or an error carries a
 * message is judged by the line, not by the room in the buffer.
 * The number is read the same way under every locale. A NULL `report`, or
 * a NULL `line` with a length, gives VANTREL_REJECTED with errno EINVAL.
 */
VANTREL_API int vantrel_read_report(const char *line, size_t length, struct vantrel_report *report,
                        char *message, size_t message_size);

/*
 * Reads the numbers of the file report in the first `length` bytes of
 * `line`, which vantrel_read_report reads as VANTREL_FILE: the input's
 * place, from 1, into *place and the count of the command's inputs, 0 when
 * unknown, into *count. Returns 0, or -1 with errno EINVAL for a line that
 * is no valid file report or a NULL argument. Since 0.2.
 */
VANTREL_API int vantrel_read_file_report(const char *line, size_t length, long *place, long *count);

/* ---- The plugin table -------------------------------------------------- */

#define VANTREL_PLUGIN_TEXT 512
#define VANTREL_PLUGIN_WORDS 16

/* One row of the table: the plugin that follows one encoder. */
struct vantrel_plugin {
    double interval;     /* seconds between two reports, at most */
    int word_count;      /* the program and its arguments */
    char text[VANTREL_PLUGIN_TEXT]; /* the words, each ending in a NUL */
};

/*
 * Finds the row for `encoder` (a program name or path: its last component
 * counts) in the table at `table`, or, when `table` is NULL, in the
 * installed table and then in the rows of the kit's own plugins that the
 * library holds, so that a row of the installed table adds or overrides
 * one. A row's plugin named without a folder is the kit's program beside
 * the table (bin/ beside share/vantrel/) when it is there, so that a host
 * whose PATH lacks the kit's programs runs it; else it is looked up on
 * PATH. Returns 0, or -1 with errno set: ENOENT when no row names the
 * encoder; for a table it cannot read, that of the open or the read
 * (ENOENT too for a missing file, EINVAL for one that is no regular file,
 * a FIFO say, which is never waited on; EFBIG for one too large).
 * On failure `error` (of `error_size` bytes; NULL for none) gets one line
 * that says which: "no plugin follows shorten in /usr/share/vantrel/plugins",
 * "/etc/my-table: No such file or directory".
 */
VANTREL_API int vantrel_plugin_lookup(const char *table, const char *encoder, struct vantrel_plugin *plugin,
                                      char *error, size_t error_size);

/* vantrel_plugin_lookup without the line. */
VANTREL_API int vantrel_plugin_find(const char *table, const char *encoder, struct vantrel_plugin *plugin);

/*
 * Makes a row from `command`, a plugin's program and its arguments as one
 * text ("Vantrel_plugin-flac --quiet"), for a host whose user names the
 * plugin: the words are parted by blanks or tabs, as in a row of the table,
 * with no quoting; the program is run as named (looked up on PATH when it
 * has no folder). The row's interval is 0: the host knows none. Returns 0,
 * or -1 with errno EINVAL for a NULL argument or a command without a word,
 * ERANGE when the words do not fit in a row.
 */
VANTREL_API int vantrel_plugin_from_command(const char *command, struct vantrel_plugin *plugin);

/* Points `argv[0..word_count-1]` at the row's words and ends it with NULL.
 * Returns 0, or -1 with errno ERANGE when `size` cannot hold them. */
VANTREL_API int vantrel_plugin_argv(const struct vantrel_plugin *plugin, const char **argv, size_t size);

/*
 * A row's arguments may hold the word {total}: the input's length in the
 * encoder's frames (TooLAME's plugin counts frames of 1152 samples towards
 * it). vantrel_plugin_fill_total counts them from the header of the last
 * argument of `encoder_argv` (NULL-terminated) that ends in .wav, and
 * writes the number in place of the word; a row without it is left as it
 * is. Returns 0, or -1 with errno set (ENOENT when no argument ends in
 * .wav, EINVAL when the file holds no WAV header of PCM, or that of its
 * open) and `error` filled as vantrel_plugin_lookup fills it.
 */
VANTREL_API int vantrel_plugin_fill_total(struct vantrel_plugin *plugin, const char *const *encoder_argv,
                                          char *error, size_t error_size);

/*
 * A row's arguments may also hold {inputs}: the number of input files the
 * encoder's command names, for a plugin whose encoder takes several.
 * vantrel_plugin_fill writes every such word of the row: {total} as
 * vantrel_plugin_fill_total does, and {inputs} counted on `encoder_argv`:
 * the arguments after the program that are no option nor an option's
 * value ("-" for standard input is an input; after "--", every argument
 * is), by the options that the library knows to take a value for that
 * encoder (flac's -o, say), or 0 for an encoder it knows none of. A row
 * with neither word is left as it is. Returns 0, or -1 as
 * vantrel_plugin_fill_total does. Since 0.2.
 */
VANTREL_API int vantrel_plugin_fill(struct vantrel_plugin *plugin, const char *const *encoder_argv, char *error,
                                    size_t error_size);

/* Writes `inputs` (0 or more), which the host knows, in place of {inputs}.
 * Returns 0, or -1 with errno EINVAL, or ERANGE when the row would not fit.
 * Since 0.2. */
VANTREL_API int vantrel_plugin_set_inputs(struct vantrel_plugin *plugin, long inputs);

/* Writes `total` (above 0), which the host knows, in place of {total}.
 * Returns 0, or -1 with errno EINVAL, or ERANGE when the row would not fit. */
VANTREL_API int vantrel_plugin_set_total(struct vantrel_plugin *plugin, long total);

/* Reads the frames of `samples_per_frame` samples of each channel in the
 * RIFF WAVE file at `path`, a part frame counted whole, from its header.
 * Returns 0 with *frames set, or -1 with errno set (EINVAL for no WAV of
 * PCM, or one that is no regular file). */
VANTREL_API int vantrel_wav_frames(const char *path, long samples_per_frame, long *frames);

/* Writes the installed table's path into `path`. Returns 0, or -1 with
 * errno ERANGE when it does not fit. */
VANTREL_API int vantrel_plugin_table_path(char *path, size_t size);

/* ---- Runs --------------------------------------------------------------
 *
 * Each run's processes live under a keeper of the kit's own
 * (libexec/vantrel/vantrel-keeper), the host's one child per run, started
 * with posix_spawn in a process group of its own. It starts the encoder and
 * the plugin, each leading a process group of its own, and as a child
 * subreaper it reaps every process they start, however they start it
 * (background jobs, setsid, double forks). When the encoder ends, all that
 * is left of the run but the plugin gets SIGKILL. On a cancel, a free, or
 * the host's end however it comes (exit, SIGKILL, a crash), both groups get
 * SIGTERM, and every process of the run that is left SIGKILL once both have
 * ended or 0.5 s have passed. The keeper finds the run's processes through
 * /proc; where it is not mounted, only the two process groups are ended.
 * A keeper killed outright takes the encoder and the plugin with it, and
 * the library SIGKILLs what is left of their groups (a session of its own
 * is out of its reach); vantrel_run_next then fails with EPIPE.
 *
 * What a host may do:
 *   threads  start, follow and free a run from any thread; a run outlives
 *            the thread that started it
 *   signals  ignore SIGCHLD, or reap every child with waitpid(-1, ...): the
 *            run's end comes over its descriptor, and the library reaps its
 *            keeper itself (one the host reaped first is no failure). The
 *            library blocks no signal and installs no handler.
 *   fork     fork without exec while runs go: a copy that holds a run's
 *            descriptor does not hold up its end. The descriptor is
 *            close-on-exec. A copy may free its copies of the runs (a
 *            destructor, an atexit handler), which leaves them going in
 *            the host; vantrel_run_next and vantrel_run_cancel fail there
 *            with EPERM.
 */

typedef struct vantrel_run vantrel_run;

/* Flags of vantrel_run_options. */
#define VANTREL_RUN_GIVE_STDIN 1u  /* the encoder reads encoder_stdin; without
                                      it, /dev/null */
#define VANTREL_RUN_GIVE_STDOUT 2u /* the encoder writes its standard output
                                      to encoder_stdout; without it, to its
                                      terminal, which the plugin reads */

/*
 * What to run. The struct grows at its end from one version to the next:
 * a host sets `size` to sizeof(struct vantrel_run_options) as its header
 * has it, and the library reads only the fields within `size`, taking the
 * rest as zero. A host built against an older header keeps working; one
 * built against a newer header may leave the fields this library does not
 * know at zero. Zero is the default of every field.
 */
struct vantrel_run_options {
    size_t size;                     /* sizeof(struct vantrel_run_options) */
    const char *const *encoder_argv; /* searched on PATH, NULL-terminated */
    const char *const *plugin_argv;  /* likewise; the plugin reads the
                                        encoder's output on its input */
    unsigned short columns;          /* the encoder's terminal; 0 gives 80 */
    unsigned short rows;             /* 0 gives 24 */
    unsigned int flags;              /* VANTREL_RUN_GIVE_* */
    int encoder_stdin;               /* with VANTREL_RUN_GIVE_STDIN: the
                                        descriptor the encoder reads */
    /* ---- the fields above are the first version's, 0.1 ---- */
    int encoder_stdout;              /* with VANTREL_RUN_GIVE_STDOUT: the
                                        descriptor the encoder's standard
                                        output goes to (its standard error
                                        stays on the terminal) */
    const char *const *encoder_envp; /* the encoder's environment, NULL-
                                        terminated; NULL for the host's */
    const char *encoder_dir;         /* the folder the encoder runs in;
                                        NULL for the host's */
    char *error;                     /* where vantrel_run_start writes why
                                        it failed, one line naming the
                                        program or file ("flac: No such
                                        file or directory"); may be NULL */
    size_t error_size;
};

/* The size of the first version's options, which every library accepts. */
#define VANTREL_RUN_OPTIONS_SIZE_0 (offsetof(struct vantrel_run_options, encoder_stdin) + sizeof(int))

/* What vantrel_run_next found. */
#define VANTREL_RUN_WAIT 0   /* nothing now: wait for vantrel_run_fd */
#define VANTREL_RUN_REPORT 1 /* one line of the plugin, read */
#define VANTREL_RUN_ENDED 2  /* both processes ended and reaped, all read */

/*
 * Starts the run's keeper, which starts the encoder with its standard
 * output (unless VANTREL_RUN_GIVE_STDOUT) and error on a terminal, and the
 * plugin beside it; returns once both run. Returns 0 with *run set, or -1
 * with errno set (that of the program that could not start, ENOENT say;
 * ELIBACC when the keeper itself is missing or cannot be run, an install
 * that is not whole; EINVAL for options without both commands, or whose
 * `size` is below VANTREL_RUN_OPTIONS_SIZE_0, or that set a field or flag
 * this library does not know) and options->error filled. Nothing of a run needs process
 * descriptors or close_range: it runs as well on kernels without them
 * (before 5.3 and 5.9) and under tools that do not know them, valgrind's
 * memcheck among them.
 */
VANTREL_API int vantrel_run_start(const struct vantrel_run_options *options, vantrel_run **run);

/* A descriptor that becomes readable whenever vantrel_run_next has work
 * (-1 with EINVAL for a NULL run).
 * It stays open until vantrel_run_free; once the run has ended, leave it
 * out of the event loop. */
VANTREL_API int vantrel_run_fd(const vantrel_run *run);

/*
 * Does what is due without blocking: passes on the encoder's output, reaps
 * what has ended, and reads the plugin's next line into `report` and
 * `message` (as vantrel_read_report does; both may be NULL). Returns
 * VANTREL_RUN_WAIT, VANTREL_RUN_REPORT, VANTREL_RUN_ENDED, or -1. Call it
 * until it gives VANTREL_RUN_WAIT each time the descriptor wakes the host:
 * lines read together are handed out one a call.
 */
VANTREL_API int vantrel_run_next(vantrel_run *run, struct vantrel_report *report, char *message,
                     size_t message_size);

/* Asks for the run's end and returns at once: the keeper ends the encoder
 * and the plugin (SIGTERM, then SIGKILL after half a second) and all they
 * started, and the end comes through the descriptor: vantrel_run_next hands
 * out no further report and gives VANTREL_RUN_ENDED once every process of
 * the run is reaped. Asking again before then does no harm. Returns 0, or
 * -1 with EALREADY once vantrel_run_next has given VANTREL_RUN_ENDED. */
VANTREL_API int vantrel_run_cancel(vantrel_run *run);

struct vantrel_outcome {
    int ended;         /* 1 once vantrel_run_next gave VANTREL_RUN_ENDED */
    int cancelled;     /* 1 when vantrel_run_cancel ended it; 0
                          when the run had ended by itself first */
    int exit_status;   /* the encoder's exit status, -1 when a signal ended it */
    int signal;        /* the signal that ended the encoder, or 0 */
    int plugin_failed; /* 1 when the plugin ended by itself, not with status 0 */
    int plugin_stopped; /* 1 when the library ended the plugin: it outlived
                           its grace after its input, or the run was cancelled */
    struct vantrel_report last; /* the last valid report; kind
                                   VANTREL_REJECTED when none came */
};

/* Fills `outcome`, and `message` with the last report's message; with a
 * NULL run or outcome it does nothing. */
VANTREL_API void vantrel_run_outcome(const vantrel_run *run, struct vantrel_outcome *outcome, char *message,
                         size_t message_size);

/* Copies the encoder's last lines of output, as a terminal would show them,
 * into `text` (terminated, cut from the front to fit). The keeper hands them
 * over at the run's end: before it, the text is empty. Returns the length. */
VANTREL_API size_t vantrel_run_encoder_lines(const vantrel_run *run, char *text, size_t size);

/*
 * The input file the run's encoder works on, as the last file report that
 * vantrel_run_next read says: its place from 1 in *place, the count of the
 * command's inputs (0 when unknown) in *count, its name into `name` (cut
 * to fit and terminated; none when `name_size` is 0). Any of the three may
 * be NULL. Returns 0, or -1 with errno ENOENT while no file report has
 * come, EINVAL for a NULL run. Since 0.2.
 */
VANTREL_API int vantrel_run_file(const vantrel_run *run, long *place, long *count, char *name, size_t name_size);

/* The process ids, for a host that shows them. They are the keeper's
 * children, not the host's: the host cannot wait for them. */
VANTREL_API pid_t vantrel_run_encoder_pid(const vantrel_run *run);
VANTREL_API pid_t vantrel_run_plugin_pid(const vantrel_run *run);

/* Releases the run. One still going is ended as a cancel ends it, and the
 * call waits for that end (at most about half a second): a host that must
 * not wait cancels, and frees once vantrel_run_next has given
 * VANTREL_RUN_ENDED, when nothing is left to wait for. NULL is allowed. */
VANTREL_API void vantrel_run_free(vantrel_run *run);

#ifdef __cplusplus
}
#endif

#endif
