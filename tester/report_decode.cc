// SPDX-License-Identifier: MIT
#include "report_decode.h"

#include <cstdio>
#include <cstring>

namespace {

// The tester's numbered reason for a rejected line; a kind it does not
// know is passed over without one.
void print_diagnostic(const vantrel_report& report)
{
    // parse_report calls this for every line, whatever kind the reader returned, so this switch
    // alone decides whether anything reaches stderr.
    switch (report.rejection) {
    case VANTREL_NO_OPENING_BRACKET:
        std::fputs("*** parse err at : 0 : cannot find leading '['\n", stderr);
        break;
    case VANTREL_PROGRESS_OUT_OF_RANGE:
        // %f writes six decimals, so a progress of 1.5 appears as 1.500000.
        std::fprintf(stderr, "*** parse err at : 1 : invalid progress : %f\n", report.progress);
        break;
    case VANTREL_WARNING_WITHOUT_MESSAGE:
        std::fputs("*** parse err at : 2 : warning report w/o msg\n", stderr);
        break;
    case VANTREL_ERROR_WITHOUT_MESSAGE:
        std::fputs("*** parse err at : 3 : error report w/o msg\n", stderr);
        break;
    case VANTREL_FILE_WITHOUT_PLACE:
        std::fputs("*** parse err at : 4 : file report w/o place\n", stderr);
        break;
    case VANTREL_FILE_WITHOUT_NAME:
        std::fputs("*** parse err at : 5 : file report w/o name\n", stderr);
        break;
    default:
        break;
    }
}

} // namespace

int parse_report(const char* line, double* progress, std::span<char> message)
{
    // Value-initialised, because progress and rejection are read below whatever the reader
    // returns.
    vantrel_report report{};
    // The length leaves out the terminating NUL. The reader gets the caller's buffer and its size,
    // so no second copy of the message is made here.
    const int kind = vantrel_read_report(line, std::strlen(line), &report, message.data(), message.size());
    *progress = report.progress;
    print_diagnostic(report);
    return kind;
}
