// SPDX-License-Identifier: MIT
// One run as the host holds it: the link to its keeper, which starts,
// follows and ends the encoder and the plugin, and what the keeper has
// told of them until the host frees the run.
#pragma once

#include <keeper_link.h>
#include "line_reader.h"
#include "output_tail.h"

#include <vantrel.h>

#include <array>
#include <atomic>
#include <string_view>

constexpr size_t LAST_MESSAGE_BYTES = 1024;

// The input file the encoder works on, as the last file report said.
struct RunFile {
    bool known = false;
    long place = 0;
    long count = 0;
    std::array<char, LAST_MESSAGE_BYTES> name{};
};

struct vantrel_run {
    KeeperLink keeper{};
    pid_t starter = -1; // the process that started the run; a forked copy only frees it
    pid_t encoder_pid = -1;
    pid_t plugin_pid = -1;
    bool end_received = false; // the keeper's end came: every report is in
    bool keeper_lost = false;  // the keeper's end closed without the end
    // The two a cancel from another thread reads or sets.
    std::atomic<bool> cancel_asked{false};
    std::atomic<bool> ended{false}; // vantrel_run_next has said so
    KeeperEnd end{-1, -1, 0, 0};
    OutputTail tail{};
    LineReader lines{};
    // A report record not yet all taken into `lines`.
    std::array<char, KEEPER_PAYLOAD_BYTES> pending{};
    size_t pending_from = 0;
    size_t pending_size = 0;
    vantrel_report last{VANTREL_REJECTED, VANTREL_ACCEPTED, -1.0, 0};
    std::array<char, LAST_MESSAGE_BYTES> last_message{};
    RunFile file{}; // file reports are kept here, not as the last report
};

// Takes in one record from the keeper: reports, the encoder's last output,
// the end. Returns 0, or -1 when it is not one a running run expects.
[[nodiscard]] int take_record(vantrel_run* run, const ReceivedRecord& record);

// Keeps the file report `line`, whose name is `name`, as the run's file.
void note_file_report(RunFile* file, std::string_view line, const std::array<char, LAST_MESSAGE_BYTES>& name);

// Gives back the memory of a run made by vantrel_run_start.
void release_run(vantrel_run* run);
