// SPDX-License-Identifier: MIT
// vantrel-run [OPTIONS] [--] ENCODER [ARGS...]
//
// Runs an encoder with the plugin that follows it. On a terminal it draws a
// line of progress on standard error; otherwise it prints the reports on
// standard output, as report lines or, with --json, as JSON. It ends with
// the encoder's exit status, or 128 + the signal that ended it; with
// PLUGIN_FAILED_STATUS when only the plugin failed, and 1 when its own
// output could not be written.
#include "checked_output.h"
#include "encoder_stdout.h"
#include "options.h"
#include "plugin_command.h"
#include "run_display.h"

#include <vantrel.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* USAGE =
    "usage: vantrel-run [--json] [--stdout] [--plugin 'PROGRAM [ARG...]'] [--total FRAMES] [--columns N] [--] ENCODER "
    "[ARG...]\n";
constexpr const char* HELP =
    "Runs ENCODER with the plugin that follows its progress, and shows the progress.\n"
    "  --json                       print one JSON object per report, and one at the end\n"
    "  --stdout                     give the encoder this standard output; reports go to standard error\n"
    "  --plugin 'PROGRAM [ARG...]'  run this plugin instead of the table's\n"
    "  --total FRAMES               TooLAME's total frames, else read from the .wav input\n"
    "  --columns N                  the encoder's terminal width, 20 to 65535 (80)\n"
    "  --help                       print this help and exit\n"
    "  --version                    print the version and exit\n"
    "The options end at \"--\" or at the first word that is no option.\n";
constexpr const char* VERSION = "vantrel-run " VANTREL_VERSION "\n";
constexpr int USAGE_STATUS = 2;
// The encoder succeeded, but the plugin that followed it did not.
constexpr int PLUGIN_FAILED_STATUS = 3;
constexpr int OWN_FAILURE_STATUS = 1;
constexpr int CANNOT_START_STATUS = 127;
constexpr int SIGNAL_STATUS_BASE = 128;

// The signals that end both children first. SIGPIPE among them: a reader
// of the reports that goes away ends the run too.
[[nodiscard]] sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&set, signal_number);
    return set;
}

// Takes the signals through a descriptor, so that the loop sees them.
[[nodiscard]] int open_signal_fd()
{
    const sigset_t set = ending_signals();
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
        std::fprintf(stderr, "vantrel-run: sigprocmask: %s\n", std::strerror(errno));
        return -1;
    }
    const int fd = signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0)
        std::fprintf(stderr, "vantrel-run: signalfd: %s\n", std::strerror(errno));
    return fd;
}

// Ends the run, then this program by the same signal, as a shell expects.
[[noreturn]] void end_by_signal(vantrel_run* run, RunDisplay* display, int signal_number)
{
    // The bar's line ends at once; ending the run may take a moment.
    (void)finish_display(display);
    vantrel_run_free(run);
    // A reader gone away takes no closing object.
    if (signal_number != SIGPIPE)
        (void)show_end_by_signal(display, signal_number, SIGNAL_STATUS_BASE + signal_number);
    signal(signal_number, SIG_DFL);
    const sigset_t set = ending_signals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(SIGNAL_STATUS_BASE + signal_number);
}

// Shows every report that is ready; returns what vantrel_run_next said
// last, or -1 when a report could not be written.
[[nodiscard]] int show_ready_reports(vantrel_run* run, RunDisplay* display, bool* write_failed)
{
    vantrel_report report{};
    std::array<char, 1024> message{};
    int next = 0;
    while ((next = vantrel_run_next(run, &report, message.data(), message.size())) == VANTREL_RUN_REPORT) {
        if (report.kind != VANTREL_REJECTED && show_report(display, run, report, message.data()) != 0) {
            *write_failed = true;
            return -1;
        }
    }
    return next;
}

[[nodiscard]] int follow(vantrel_run* run, RunDisplay* display, int signal_fd)
{
    std::array<pollfd, 2> ready{{{vantrel_run_fd(run), POLLIN, 0}, {signal_fd, POLLIN, 0}}};
    for (;;) {
        bool write_failed = false;
        const int next = show_ready_reports(run, display, &write_failed);
        if (next == VANTREL_RUN_ENDED)
            return 0;
        if (write_failed)
            return -1;
        if (next < 0 && errno == EPIPE) {
            std::fputs("vantrel-run: the run's keeper was killed; the encoder and the plugin went with it\n", stderr);
            return -1;
        }
        if (next < 0) {
            std::fprintf(stderr, "vantrel-run: %s\n", std::strerror(errno));
            return -1;
        }
        if (poll(ready.data(), ready.size(), -1) < 0 && errno != EINTR) {
            std::fprintf(stderr, "vantrel-run: poll: %s\n", std::strerror(errno));
            return -1;
        }
        signalfd_siginfo caught{};
        if ((ready[1].revents & POLLIN) != 0 && read(signal_fd, &caught, sizeof caught) == sizeof caught)
            end_by_signal(run, display, static_cast<int>(caught.ssi_signo));
    }
}

// With --stdout the encoder gets our standard output, and all we print goes
// to standard error: `*encoder_stdout` is set to a copy of the output, and
// descriptor 1 then names standard error.
[[nodiscard]] int hand_over_stdout(int* encoder_stdout)
{
    *encoder_stdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (*encoder_stdout < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "vantrel-run: standard output: %s\n", std::strerror(errno));
        return -1;
    }
    return 0;
}

[[nodiscard]] int exit_status_of(const vantrel_outcome& outcome)
{
    if (outcome.signal != 0)
        return SIGNAL_STATUS_BASE + outcome.signal;
    return outcome.exit_status == 0 && outcome.plugin_failed != 0 ? PLUGIN_FAILED_STATUS : outcome.exit_status;
}

// Prints the help or the version on standard output.
[[nodiscard]] int show_help_or_version(const RunOptions& options)
{
    const bool written = options.help ? write_checked(stdout, USAGE) == 0 && write_checked(stdout, HELP) == 0
                                      : write_checked(stdout, VERSION) == 0;
    return written && close_standard_output() == 0 ? 0 : OWN_FAILURE_STATUS;
}

} // namespace

int main(int argc, char** argv)
{
    hold_standard_descriptors();
    const std::span<char* const> arguments(argv, static_cast<size_t>(argc));
    RunOptions options;
    std::array<char, 160> reason{};
    if (read_run_options(arguments, &options, reason) != 0) {
        std::fprintf(stderr, "vantrel-run: %s\n%s", reason.data(), USAGE);
        return USAGE_STATUS;
    }
    if (options.help || options.version)
        return show_help_or_version(options);
    const std::span<char* const> encoder = arguments.subspan(static_cast<size_t>(options.encoder));
    PluginCommand plugin;
    if (make_plugin_command(options, encoder, &plugin) != 0)
        return USAGE_STATUS;
    if (!options.to_stdout) {
        if (const char* word = stdout_word(plugin_table(), encoder); word != nullptr) {
            std::fprintf(stderr, "vantrel-run: %s writes its encoded data to standard output (%s): give --stdout to "
                                 "pass it through\n", encoder[0], word);
            return USAGE_STATUS;
        }
    }
    int encoder_stdout = -1;
    if (options.to_stdout && hand_over_stdout(&encoder_stdout) != 0)
        return OWN_FAILURE_STATUS;
    const int signal_fd = open_signal_fd();
    if (signal_fd < 0)
        return OWN_FAILURE_STATUS;

    std::array<char, 512> start_error{};
    vantrel_run_options run_options{};
    run_options.size = sizeof run_options;
    run_options.encoder_argv = encoder.data();
    run_options.plugin_argv = plugin.argv.data();
    run_options.columns = options.columns;
    run_options.error = start_error.data();
    run_options.error_size = start_error.size();
    // The encoder leads a process group of its own, which a terminal stops
    // when it reads (an encoder asking whether to overwrite): from a
    // terminal it gets no input; from a pipe or a file, ours.
    if (isatty(STDIN_FILENO) == 0) {
        run_options.flags |= VANTREL_RUN_GIVE_STDIN;
        run_options.encoder_stdin = STDIN_FILENO;
    }
    if (encoder_stdout >= 0) {
        run_options.flags |= VANTREL_RUN_GIVE_STDOUT;
        run_options.encoder_stdout = encoder_stdout;
    }
    vantrel_run* run = nullptr;
    const int started = vantrel_run_start(&run_options, &run);
    if (encoder_stdout >= 0)
        close(encoder_stdout);
    if (started != 0) {
        if (errno == ELIBACC)
            std::fputs("vantrel-run: the kit's keeper (libexec/vantrel/vantrel-keeper) is missing or cannot run\n",
                       stderr);
        else
            std::fprintf(stderr, "vantrel-run: %s\n", start_error.data());
        return CANNOT_START_STATUS;
    }
    RunDisplay display = open_display(options.json);
    if (follow(run, &display, signal_fd) != 0) {
        (void)finish_display(&display);
        vantrel_run_free(run);
        return OWN_FAILURE_STATUS;
    }
    vantrel_outcome outcome{};
    std::array<char, 1024> last{};
    vantrel_run_outcome(run, &outcome, last.data(), last.size());
    const int shown = show_end(&display, run, outcome, exit_status_of(outcome));
    vantrel_run_free(run);
    if (shown != 0 || close_standard_output() != 0)
        return OWN_FAILURE_STATUS;
    return exit_status_of(outcome);
}
