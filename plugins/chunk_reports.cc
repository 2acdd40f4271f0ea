// SPDX-License-Identifier: MIT
#include "chunk_reports.h"

#include "alike_but_digits.h"
#include "text_part.h"

#include <cstddef>

namespace {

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
// record, that `alike` tells are alike to the run's shape of `size` bytes,
// adding them to the run: a record of the shape's size with a separator
// after it, which costs less than cutting it as any record.
template <typename Alike>
void pass_records(ChunkCut* cut, std::string_view* chunk, size_t size, Alike alike)
{
    // Kept apart from `cut` until the run's end, where TooLAME's runs are
    // thousands of records long.
    std::string_view rest = *chunk;
    std::string_view first;
    std::string_view last;
    while (rest.size() > size && is_record_separator(rest[size]) && alike(rest)) {
        last = text_part(rest, 0, size);
        if (first.empty())
            first = last;
        rest.remove_prefix(size + 1);
        while (!rest.empty() && is_record_separator(rest.front()))
            rest.remove_prefix(1);
    }
    if (!first.empty()) {
        extend_run(cut, first);
        extend_run(cut, last);
    }
    *chunk = rest;
}

// Passes over the records at the front of `chunk` that are alike but for
// digits and `spinner` to the run's shape. Each kind of comparison has its
// loop of its own: without a spinner it is compiled for digits alone, as
// most encoders need it, and a shape shorter than a word is compared as one.
void pass_alike_records(ChunkCut* cut, std::string_view* chunk, std::string_view spinner)
{
    const std::string_view shape = cut->shape;
    const auto alike_record = [shape, spinner](std::string_view text) {
        const std::string_view record = text_part(text, 0, shape.size());
        return spinner.empty() ? alike_but_digits(record, shape) : alike_but_digits(record, shape, spinner);
    };
    if (shape.size() >= WORD_BYTES) {
        if (spinner.empty())
            pass_records(cut, chunk, shape.size(), [shape](std::string_view text) {
                return alike_but_digits(text_part(text, 0, shape.size()), shape);
            });
        else
            pass_records(cut, chunk, shape.size(), alike_record);
        return;
    }
    const ShortRecord short_shape = short_record(shape);
    pass_records(cut, chunk, shape.size(), [short_shape, spinner, alike_record](std::string_view text) {
        return text.size() >= WORD_BYTES ? starts_alike(text.data(), short_shape, spinner) : alike_record(text);
    });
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
            pass_alike_records(cut, chunk, reporter->spinner);
    }
    read_run(reporter, cut);
    // The cutter has kept the chunk's rest: a view into its store may change.
    cut->shape = {};
    return -1;
}
