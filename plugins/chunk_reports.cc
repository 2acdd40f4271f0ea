// SPDX-License-Identifier: MIT
#include "chunk_reports.h"

#include "number.h"
#include "text_part.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// 1 when `a` and `b` differ other than as two digits.
constexpr unsigned char unlike(char a, char b)
{
    const int both_digits = static_cast<int>(is_decimal_digit(a)) & static_cast<int>(is_decimal_digit(b));
    return static_cast<unsigned char>(static_cast<int>(a != b) & (both_digits ^ 1));
}

// Records are compared a word of eight bytes at a time, each byte of the
// word worked on at once by masks (no branch per byte): the short records
// most encoders write (twolame's are 28 bytes) are too short for the
// compiler's vector loops.
constexpr size_t WORD_BYTES = sizeof(uint64_t);
constexpr uint64_t EACH_BYTE = 0x0101010101010101ULL;
constexpr uint64_t HIGH_BITS = EACH_BYTE * 0x80;
constexpr uint64_t LOW_SEVEN_BITS = EACH_BYTE * 0x7f;
constexpr uint64_t HIGH_NIBBLES = EACH_BYTE * 0xf0;
constexpr uint64_t LOW_NIBBLES = EACH_BYTE * 0x0f;
constexpr uint64_t DIGIT_HIGH_NIBBLE = EACH_BYTE * '0';
// A low nibble above 9 carries into bit 4 when 6 is added to it.
constexpr uint64_t PAST_NINE = EACH_BYTE * 6;
constexpr uint64_t NIBBLE_CARRY = EACH_BYTE * 0x10;
constexpr int CARRY_TO_HIGH_BIT = 3;

uint64_t load_word(const char* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, WORD_BYTES);
    return word;
}

// The high bit of each byte of `word` that is not zero.
constexpr uint64_t nonzero_bytes(uint64_t word)
{
    return (((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & HIGH_BITS;
}

// The high bit of each byte of `word` that is no decimal digit.
constexpr uint64_t non_digit_bytes(uint64_t word)
{
    const uint64_t other_high_nibble = nonzero_bytes((word & HIGH_NIBBLES) ^ DIGIT_HIGH_NIBBLE);
    const uint64_t over_nine = (((word & LOW_NIBBLES) + PAST_NINE) & NIBBLE_CARRY) << CARRY_TO_HIGH_BIT;
    return other_high_nibble | over_nine;
}

// True when the words `a` and `b` differ somewhere other than as two digits.
constexpr bool words_unlike(uint64_t a, uint64_t b)
{
    return (nonzero_bytes(a ^ b) & (non_digit_bytes(a) | non_digit_bytes(b))) != 0;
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

// Compared from the end, where a
// status line's spinner turns (oggenc's "[ 19.0%] [ 0m01s remaining] |").
bool alike_but_digits(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    size_t end = a.size();
    for (; end >= WORD_BYTES; end -= WORD_BYTES) {
        if (words_unlike(load_word(a.data() + end - WORD_BYTES), load_word(b.data() + end - WORD_BYTES)))
            return false;
    }
    if (end == 0)
        return true;
    // The bytes left at the start go in one more word, which overlaps bytes
    // already compared, where the records are as long as a word.
    if (a.size() >= WORD_BYTES)
        return !words_unlike(load_word(a.data()), load_word(b.data()));
    for (; end > 0; --end) {
        if (unlike(a[end - 1], b[end - 1]) != 0)
            return false;
    }
    return true;
}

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
