// SPDX-License-Identifier: MIT
// Vantrel_plugin_tester "program command with args" "plugin command"
//
// Runs the program with its output flowing into the plugin and shows, every
// 0.475 s, one line of the plugin's output and the report it decodes to.
// Runs until interrupted with Ctrl-C.
#include "driver.h"
#include "pipeline.h"

#include <sys/types.h>

#include <cstdio>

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
    if (argc != 3) {
        std::fputs("Syntax: Vantrel_plugin_tester \"program command with args\" \"plugin command\"\n", stderr);
        return 1;
    }
    std::printf("***Executing \"%s\"\nwith plugin \"%s\"\n", argv[1], argv[2]);
    program_argv = make_shell_argv(argv[1]);
    if (program_argv == nullptr)
        return 1;
    plugin_argv = make_shell_argv(argv[2]);
    if (plugin_argv == nullptr)
        return 1;
    pid_t program_pid = 0;
    pid_t plugin_pid = 0;
    int report_fd = -1;
    if (start_pipeline(program_argv, plugin_argv, &program_pid, &plugin_pid, &report_fd) != 0)
        return 1;
    run_poll_loop(report_fd);
}
