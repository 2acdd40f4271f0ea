// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <vantrel.h>

#include <algorithm>

namespace {

// Hands the line put together so far to the poll, or counts it as dropped
// when the poll has its line already; then starts the next one.
void deliver(PollLineReader* reader, PollTake* take, bool ended_by_newline, bool cut)
{
    // A cut line can hold 1024 bytes, 1023 of text and a CR that turned out not to start an
    // ending. Only 1023 are kept then, and that CR counts as dropped.
    const size_t kept = cut ? std::min(reader->length, LINE_LIMIT) : reader->length;
    if (!take->have_line) {
        std::copy_n(reader->bytes.data(), kept, take->line.data());
        take->length = kept;
        if (ended_by_newline)
            take->line[take->length++] = '\n';
        // The longest case is 1023 bytes of text, CR, LF and this NUL, which fills the 1026 bytes
        // of `line` exactly.
        take->line[take->length] = '\0';
        take->have_line = true;
        take->cut = cut;
        take->line_end = reader->taken;
        take->dropped += static_cast<long>(reader->length - kept);
    } else {
        take->dropped += static_cast<long>(reader->length + (ended_by_newline ? 1 : 0));
        judge_dropped_line({reader->bytes.data(), kept}, reader->taken, &take->dropped_reports);
    }
    reader->length = 0;
    reader->waited = false;
}

void take_byte(PollLineReader* reader, char byte, PollTake* take)
{
    // Counted before the byte is looked at, so that the place deliver() records includes the
    // newline, or the byte that forced a cut.
    ++reader->taken;
    if (reader->skipping) {
        ++take->dropped;
        // The newline that ends the skipping is dropped too; the byte after it starts a fresh
        // line.
        reader->skipping = byte != '\n';
        return;
    }
    if (byte == '\n') {
        deliver(reader, take, true, false);
        return;
    }
    // One byte past the limit is room for the CR of a CR LF ending.
    if (reader->length < LINE_LIMIT || (reader->length == LINE_LIMIT && byte == '\r')) {
        reader->bytes[reader->length++] = byte;
        return;
    }
    // deliver() empties the buffer but knows nothing of the byte that did not fit, so it is
    // counted here. It cannot be a newline, so skipping may start at once.
    deliver(reader, take, false, true);
    ++take->dropped;
    reader->skipping = true;
}

} // namespace

void judge_dropped_line(std::string_view line, long long end, DroppedReports* reports)
{
    vantrel_report report{};
    switch (vantrel_read_report(line.data(), line.size(), &report, nullptr, 0)) {
    case VANTREL_PROGRESS:
        // Each value is compared with the one before it, not with the highest: 40, 30, 35 count as
        // one step backwards.
        if (reports->progress == 0)
            reports->first_progress = report.progress;
        else if (report.progress < reports->last_progress)
            ++reports->backwards;
        ++reports->progress;
        reports->last_progress = report.progress;
        reports->last_progress_end = end;
        break;
    case VANTREL_WARNING:
        ++reports->warnings;
        break;
    case VANTREL_ERROR:
        ++reports->errors;
        break;
    case VANTREL_FILE:
        break;
    default:
        ++reports->rejected;
    }
}

void take_bytes(PollLineReader* reader, std::string_view bytes, PollTake* take)
{
    for (const char byte : bytes)
        take_byte(reader, byte, take);
}

void take_last_line(PollLineReader* reader, PollTake* take)
{
    if (reader->length > 0)
        deliver(reader, take, false, false);
    reader->skipping = false;
}

bool finish_poll(PollLineReader* reader, const PollTake& take)
{
    // Worked out before `waited` is updated: an unfinished line first seen in this poll is shown
    // by the next one at the earliest.
    const bool show = !take.have_line && reader->waited && reader->length > 0;
    reader->waited = reader->length > 0;
    return show;
}

std::string_view unfinished_line(const PollLineReader& reader)
{
    // A view into the reader's own buffer, so it must be used before more bytes are taken.
    return {reader.bytes.data(), reader.length};
}
