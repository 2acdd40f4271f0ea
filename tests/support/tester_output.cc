// SPDX-License-Identifier: MIT
#include "tester_output.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Picks the tester's reports out of its printed text by searching for fixed labels, then judges
// the progress figures found. PROGRESS begins with REPORT, so a progress report is counted as a
// report as well as read for its figure.
constexpr std::string_view REPORT = "Report type : ";
constexpr std::string_view PROGRESS = "Report type : progress, Progress : ";
constexpr std::string_view MESSAGE = "\nMsg : ";

std::string listed(const std::vector<double>& values)
{
    std::ostringstream text;
    text << "progress shown:";
    for (const double value : values)
        text << " " << value;
    return text.str();
}

} // namespace

int decoded_report_count(std::string_view tester_out)
{
    int count = 0;
    for (size_t at = tester_out.find(REPORT); at != std::string_view::npos; at = tester_out.find(REPORT, at + 1)) {
        // A report counts once the newline after its message is there; until then the tester may
        // still be writing it.
        const size_t message = tester_out.find(MESSAGE, at);
        if (message != std::string_view::npos && tester_out.find('\n', message + MESSAGE.size()) != std::string_view::npos)
            ++count;
    }
    return count;
}

std::vector<double> decoded_progress(std::string_view tester_out)
{
    std::vector<double> values;
    for (size_t at = tester_out.find(PROGRESS); at != std::string_view::npos; at = tester_out.find(PROGRESS, at + 1)) {
        // strtod needs a terminated string, which a view need not be, so up to 32 characters are
        // copied; it stops by itself where the number ends.
        const std::string number(tester_out.substr(at + PROGRESS.size(), 32));
        values.push_back(std::strtod(number.c_str(), nullptr));
    }
    return values;
}

testing::AssertionResult valid_rising_progress(const std::vector<double>& values, double last_at_least,
                                               double last_at_most)
{
    // Comes first, since back() below needs an element.
    if (values.empty())
        return testing::AssertionFailure() << "no progress shown";
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0.0 || values[i] > 1.0)
            return testing::AssertionFailure() << "value " << i << " is outside 0..1; " << listed(values);
        // Equal neighbours pass: 0.2, 0.5, 0.5 is fine, while 0.2, 0.5, 0.4 fails at value 2.
        if (i > 0 && values[i] < values[i - 1])
            return testing::AssertionFailure() << "value " << i << " falls; " << listed(values);
    }
    if (values.back() < last_at_least || values.back() > last_at_most)
        return testing::AssertionFailure() << "the last value is outside " << last_at_least << ".." << last_at_most
                                           << "; " << listed(values);
    return testing::AssertionSuccess() << listed(values);
}
