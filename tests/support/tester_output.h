// SPDX-License-Identifier: MIT
// What the tester's standard output says: its decoded reports, and the one
// check of the progress a host relies on.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

// How many reports the tester has shown in full, message line included.
int decoded_report_count(std::string_view tester_out);

// The progress values of the tester's decoded progress reports, in order.
std::vector<double> decoded_progress(std::string_view tester_out);

// Passes when there is at least one value, each from 0 to 1, none below the
// one before, and the last from `last_at_least` to `last_at_most`.
testing::AssertionResult valid_rising_progress(const std::vector<double>& values, double last_at_least,
                                               double last_at_most = 1.0);
