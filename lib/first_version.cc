// SPDX-License-Identifier: MIT
// The two calls whose answers grew after the first version, as the shared
// library gives them to hosts built against that version. Those hosts were
// told that a report of a later kind reads as an unknown kind, passed over
// quietly; so it still does for them, whatever kinds came since, while
// hosts built against a newer header get the new kinds under VANTREL_0.2.
#include <vantrel.h>

#if VANTREL_IN_SHARED_LIBRARY

namespace {

// A report of a kind the first version did not know, read as that version
// read it: rejected as an unknown kind, with no progress.
void as_first_version(vantrel_report* report)
{
    if (report == nullptr || report->kind != VANTREL_FILE)
        return;
    report->kind = VANTREL_REJECTED;
    report->rejection = VANTREL_UNKNOWN_KIND;
    report->progress = -1.0;
}

} // namespace

extern "C" VANTREL_API int first_version_read_report(const char* line, size_t length, vantrel_report* report,
                                                     char* message, size_t message_size)
{
    const int kind = vantrel_read_report(line, length, report, message, message_size);
    as_first_version(report);
    return kind == VANTREL_FILE ? VANTREL_REJECTED : kind;
}
__asm__(".symver first_version_read_report, vantrel_read_report@VANTREL_0");

extern "C" VANTREL_API int first_version_run_next(vantrel_run* run, vantrel_report* report, char* message,
                                                  size_t message_size)
{
    const int next = vantrel_run_next(run, report, message, message_size);
    if (next == VANTREL_RUN_REPORT)
        as_first_version(report);
    return next;
}
__asm__(".symver first_version_run_next, vantrel_run_next@VANTREL_0");

#endif
