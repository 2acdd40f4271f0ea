// SPDX-License-Identifier: MIT
// Vantrel_plugin_tester [--pipe] [--until-exit] [--limit SECONDS] "program command with args" "plugin command"
//
// Runs the program with its output flowing into the plugin and shows, every
// 0.475 s, one line of the plugin's output and the report it decodes to.
// Runs until it is ended (Ctrl-C, say), with --until-exit until the run is
// over, with --limit until that time has passed; either way it ends and
// reaps both children first.
#include "driver.h"
#include "options.h"
#include "pipeline.h"
#include "stop_signals.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The children's argument vectors, kept for the life of the tester and
// never freed. The tester never reads them again, so without volatile the
// compiler could drop these stores, and leak checkers would see the vectors
// as lost rather than kept.
char** volatile program_argv = nullptr;
char** volatile plugin_argv = nullptr;

} // namespace

int main(int argc, char** argv)
{
    TesterOptions options;
    if (argc < 1 || read_options(std::span<char* const>(argv + 1, static_cast<size_t>(argc - 1)), &options) != 0) {
        std::fputs("Syntax: Vantrel_plugin_tester \"program command with args\" \"plugin command\"\n", stderr);
        return 1;
    }
    if (options.help) {
        print_help(stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    std::printf("***Executing \"%s\"\nwith plugin \"%s\"\n", options.program, options.plugin);
    program_argv = make_shell_argv(options.program);
    if (program_argv == nullptr)
        return 1;
    plugin_argv = make_shell_argv(options.plugin);
    if (plugin_argv == nullptr)
        return 1;
    sigset_t sleep_mask;
    if (catch_stop_signals(&sleep_mask) != 0) {
        std::array<char, 128> reason{};
        print_error("Cannot catch signals", strerror_r(errno, reason.data(), reason.size()));
        return 1;
    }
    Pipeline pipeline;
    if (start_pipeline(program_argv, plugin_argv, options.report_pipe, &pipeline) != 0)
        return 1;
    return run_poll_loop(&pipeline, options, sleep_mask);
}
