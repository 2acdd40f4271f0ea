// SPDX-License-Identifier: MIT
// A run followed as a host's event loop follows it, for the library's tests.
#pragma once

#include "process_harness.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

struct Argv {
    std::vector<std::string> words;
    std::vector<const char*> pointers;
    explicit Argv(std::vector<std::string> w) : words(std::move(w))
    {
        for (const std::string& word : words)
            pointers.push_back(word.c_str());
        pointers.push_back(nullptr);
    }
};

struct RunResult {
    bool ended = false; // within the limit
    std::vector<double> progress;
    std::vector<std::string> messages; // of warnings and errors
    std::vector<std::string> files;    // the names of file reports
    int rejected = 0;
    vantrel_outcome outcome{};
    std::string encoder_lines;
};

// Follows `run` as an event loop does, woken by its descriptor, until it
// ends or the limit passes; the run is left to the caller.
inline RunResult follow_to_end(vantrel_run* run, std::chrono::milliseconds limit = PATIENCE)
{
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd ready{vantrel_run_fd(run), POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        vantrel_report report{};
        std::array<char, 1024> message{};
        const int next = vantrel_run_next(run, &report, message.data(), message.size());
        if (next == VANTREL_RUN_ENDED) {
            result.ended = true;
            break;
        }
        if (next == VANTREL_RUN_WAIT) {
            poll(&ready, 1, 100);
            continue;
        }
        EXPECT_EQ(next, VANTREL_RUN_REPORT);
        if (report.kind == VANTREL_PROGRESS)
            result.progress.push_back(report.progress);
        else if (report.kind == VANTREL_REJECTED)
            ++result.rejected;
        else if (report.kind == VANTREL_FILE)
            result.files.emplace_back(message.data());
        else
            result.messages.emplace_back(message.data());
    }
    std::array<char, 1024> last{};
    vantrel_run_outcome(run, &result.outcome, last.data(), last.size());
    std::array<char, 4096> lines{};
    vantrel_run_encoder_lines(run, lines.data(), lines.size());
    result.encoder_lines = lines.data();
    return result;
}

// Follows `run` to its end as follow_to_end does, then frees it.
inline RunResult follow(vantrel_run* run, std::chrono::milliseconds limit = PATIENCE)
{
    RunResult result = follow_to_end(run, limit);
    vantrel_run_free(run);
    return result;
}
