// SPDX-License-Identifier: MIT
// The program's output on its way to the plugin: the tester reads the
// program's terminal and writes what it read into the plugin's, as soon as
// it comes, so that it knows when the program last wrote and what the
// plugin had reported by then.
#pragma once

#include <output_tail.h>

#include <poll.h>

#include <array>
#include <cstddef>
#include <span>

// The descriptors the relay waits on.
constexpr size_t RELAY_POLL_SLOTS = 2;

struct ProgramRelay {
    int program_fd = -1; // master of the program's terminal, non-blocking; -1 once all its writers are gone
    int plugin_fd = -1;  // slave of the plugin's input terminal, non-blocking, no output processing; -1 once closed
    std::array<char, 4096> pending{}; // read from the program, not yet taken by the plugin
    size_t start = 0;
    size_t end = 0;
    OutputTail tail{};        // the program's last output
    bool output_seen = false; // the program wrote text: more than blanks and line endings
    // The plugin's report bytes that had come in when the program's text
    // was last passed on: a report that ends within them was written before
    // the plugin could have read that text.
    long long report_mark = 0;
};

// Where the plugin's reports stand: the descriptor they arrive on and the
// bytes read from it so far.
struct ReportPlace {
    int fd = -1;
    long long taken = 0;
};

// Fills `watched` with what the relay waits for: the program's output when
// nothing is pending, room in the plugin's input when something is.
void watch_relay(const ProgramRelay& relay, std::span<pollfd, RELAY_POLL_SLOTS> watched);

// Passes on what is waiting, without blocking, marking the reports at each
// write of text. What the program writes once the plugin's input is gone is read and
// dropped. The plugin's input is closed once the program's output is over and
// all of it passed on. Returns 0, or -1 with errno set when the program's
// terminal cannot be read.
[[nodiscard]] int pass_on_output(ProgramRelay* relay, const ReportPlace& reports);

// The last line the program's terminal showed, without its control
// characters and leading blanks, terminated in `line` and cut to fit.
// Returns its length.
size_t last_program_line(const ProgramRelay& relay, std::span<char> line);
