// SPDX-License-Identifier: MIT
// Stand-ins that write their lines one at a time, each only once the test
// has seen what it waits for, so that no two lines share a poll however
// loaded the machine is.
#pragma once

#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Waits until the run's standard error satisfies `wanted`; false if the run
// ended or the limit passed without it.
inline bool wait_for_errors(WatchedRun* run, const std::function<bool(std::string_view)>& wanted)
{
    bool seen = false;
    wait_until([&] { return (seen = wanted(errors_so_far(*run))) || !still_running(run); });
    return seen || wanted(errors_so_far(*run));
}

// A folder for the gates of one test, removed afterwards.
class GatedTest : public testing::Test {
protected:
    // A shell command that writes `lines`, waiting for gate N after line N.
    std::string gated_lines(const std::vector<std::string>& lines) const
    {
        std::string command;
        for (size_t number = 1; number <= lines.size(); ++number) {
            command += "printf '%s\\n' " + shell_quote(lines[number - 1]) + "; ";
            if (number < lines.size())
                command += wait_at(number);
        }
        return command + "true";
    }

    // A shell command that waits until gate N is open; the test gives up on
    // the run after its own limit.
    std::string wait_at(size_t number) const
    {
        return "until [ -e " + gate(number).string() + " ]; do sleep 0.05; done; ";
    }

    void open_gate(size_t number) const
    {
        FILE* opened = std::fopen(gate(number).c_str(), "w");
        ASSERT_NE(opened, nullptr) << gate(number);
        std::fclose(opened);
    }

    // Opens gate N once `seen` holds for the output so far and N, for each
    // gate in turn. False when a wait ran out.
    bool pass_gates(WatchedRun* run, size_t count, const std::function<bool(std::string_view, int)>& seen) const
    {
        for (size_t number = 1; number <= count; ++number) {
            const int wanted = static_cast<int>(number);
            if (!wait_for_output(run, [&](std::string_view out) { return seen(out, wanted); }))
                return false;
            open_gate(number);
        }
        return true;
    }

    std::filesystem::path gate(size_t number) const { return gates.path() / ("gate." + std::to_string(number)); }

    TempFolder gates;
};
