// SPDX-License-Identifier: MIT
#include "chunk_reports.h"

#include "number.h"
#include "text_part.h"

#include <cstddef>

namespace {

// Bytes compared together, in a loop without branches that the compiler
// turns into vector instructions.
constexpr size_t COMPARE_STRIDE = 32;

// 1 when `a` and `b` differ other than as two digits.
constexpr unsigned char unlike(char a, char b)
{
    const int both_digits = static_cast<int>(is_decimal_digit(a)) & static_cast<int>(is_decimal_digit(b));
    return static_cast<unsigned char>(static_cast<int>(a != b) & (both_digits ^ 1));
}

// True when `a` and `b` are alike but for their digits: of one length, and
// each byte the same or a digit in both. Compared from the end, where a
// status line's spinner turns (oggenc's "[ 19.0%] [ 0m01s remaining] |").
bool alike_but_digits(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    size_t end = a.size();
    for (; end >= COMPARE_STRIDE; end -= COMPARE_STRIDE) {
        const size_t start = end - COMPARE_STRIDE;
        unsigned char differ = 0;
        for (size_t i = 0; i < COMPARE_STRIDE; ++i)
            differ |= unlike(a[start + i], b[start + i]);
        if (differ != 0)
            return false;
    }
    for (; end > 0; --end) {
        if (unlike(a[end - 1], b[end - 1]) != 0)
            return false;
    }
    return true;
}

// Reads every record of `run`, records parted by separators, in order.
void read_each(Reporter* reporter, std::string_view run)
{
    while (!run.empty()) {
        size_t end = 0;
        while (end < run.size() && !is_record_separator(run[end]))
            ++end;
        // Each gives a figure or nothing: nothing to print.
        (void)follow_figure_record(reporter, text_part(run, 0, end));
        run.remove_prefix(end);
        while (!run.empty() && is_record_separator(run.front()))
            run.remove_prefix(1);
    }
}

// Reads the run that has ended: its last record, or all of them where the
// last holds no figure.
void read_run(Reporter* reporter, ChunkCut* cut)
{
    if (cut->newest.empty())
        return;
    if (!follow_figure_record(reporter, cut->newest))
        read_each(reporter, cut->run);
    cut->run = {};
    cut->newest = {};
}

// Adds `record`, which comes after the run's records in the same chunk, to the run.
void extend_run(ChunkCut* cut, std::string_view record)
{
    const char* start = cut->run.empty() ? record.data() : cut->run.data();
    cut->run = std::string_view(start, static_cast<size_t>(record.data() + record.size() - start));
    cut->newest = record;
}

// Passes over the whole records at the front of `chunk`, which starts a
// record, that are alike but for digits to the run's shape, adding them to
// the run: a record of the shape's size with a separator after it, which
// costs less than cutting it as any record.
void pass_alike_records(ChunkCut* cut, std::string_view* chunk)
{
    const size_t size = cut->shape.size();
    while (chunk->size() > size && is_record_separator((*chunk)[size]) &&
           alike_but_digits(text_part(*chunk, 0, size), cut->shape)) {
        extend_run(cut, text_part(*chunk, 0, size));
        chunk->remove_prefix(size + 1);
        while (!chunk->empty() && is_record_separator(chunk->front()))
            chunk->remove_prefix(1);
    }
}

} // namespace

int take_chunk_report(Reporter* reporter, RecordCutter* cutter, ChunkCut* cut, std::string_view* chunk,
                      std::span<char, RECORD_LINES_BYTES> lines, std::string_view* report)
{
    std::string_view record;
    // After the alike records passed over, the next record the cutter gives
    // is unlike the shape: of another size, or other bytes.
    while (take_record(cutter, chunk, &record) == 0) {
        read_run(reporter, cut);
        const std::string_view given = report_record(reporter, record, lines);
        if (!given.empty()) {
            cut->shape = {};
            *report = given;
            return 0;
        }
        cut->shape = reporter->figure_only ? record : std::string_view();
        // A record just cut leaves the cutter nothing kept: the chunk starts a record.
        if (!cut->shape.empty())
            pass_alike_records(cut, chunk);
    }
    read_run(reporter, cut);
    // The cutter has kept the chunk's rest: a view into its store may change.
    cut->shape = {};
    return -1;
}
