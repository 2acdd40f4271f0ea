// SPDX-License-Identifier: MIT
// The report lines of one chunk of an encoder's output, as the read loop
// takes them: the chunk cut into records, each read and followed in turn.
//
// An encoder that writes its progress often writes runs of records alike but
// for their digits (and its spinner's characters) (TooLAME's counter, "[1650]\r[1660]\r...", over a hundred
// thousand records a megabyte): after one that gave only a figure, each says
// the same with a newer figure. Every parser reads such a record as a figure
// or as nothing (see RecordParser), and no report falls due within a chunk,
// so of such a run only the last record is read, once the run ends: when a
// record unlike it comes, or the chunk ends. Where the last holds no figure
// (a counter past its total), the run is read record by record, so the
// newest figure is always the one a reading of every record gives.
#pragma once

#include "records.h"
#include "report_lines.h"

#include <span>
#include <string_view>

struct ChunkCut {
    // The last record read, when it gave only a figure: what the next must
    // be like to join the run. A view into the chunk or the cutter's kept
    // record, emptied when the chunk has been cut to its end.
    std::string_view shape;
    std::string_view run;    // the unread records of the run, from the first's start to the last's end
    std::string_view newest; // the last of them
};

// Takes records from the front of `chunk`, advancing it past them, until one
// gives report lines. Returns 0 and sets `report` to them, written into
// `lines`, or -1 once `chunk` is cut to its end: its rest kept by the
// cutter, the run read. `cut` starts empty and serves one chunk after the
// other, until take_record()'s rule says a chunk is cut to its end.
[[nodiscard]] int take_chunk_report(Reporter* reporter, RecordCutter* cutter, ChunkCut* cut, std::string_view* chunk,
                                    std::span<char, RECORD_LINES_BYTES> lines, std::string_view* report);
