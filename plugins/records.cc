// SPDX-License-Identifier: MIT
#include "records.h"
#include "text_part.h"

#include <string.h>

#include <algorithm>
#include <cstdint>

namespace {

// One look a byte tells whether it ends a record.
constexpr std::array<bool, 256> SEPARATOR_TABLE = [] {
    std::array<bool, 256> table{};
    for (const char separator : RECORD_SEPARATORS)
        table[static_cast<unsigned char>(separator)] = true;
    return table;
}();

[[nodiscard]] bool is_separator(char byte)
{
    return SEPARATOR_TABLE[static_cast<unsigned char>(byte)];
}

// Every separator is below this byte, so eight bytes with none below it
// are passed over in one step; text holds few such control bytes.
constexpr uint64_t SEPARATOR_CEILING = 0x0E;
static_assert(std::ranges::all_of(RECORD_SEPARATORS,
                                  [](char separator) { return static_cast<uint64_t>(separator) < SEPARATOR_CEILING; }));
constexpr uint64_t EACH_BYTE = 0x0101010101010101ULL;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;

// True when one of the eight bytes at `at` is below SEPARATOR_CEILING.
[[nodiscard]] bool low_byte_in_eight(const char* at)
{
    uint64_t word = 0;
    memcpy(&word, at, sizeof word);
    return ((word - EACH_BYTE * SEPARATOR_CEILING) & ~word & HIGH_BITS) != 0;
}

// Where the first separator in `text` is, or its size: one pass.
[[nodiscard]] size_t first_separator(std::string_view text)
{
    size_t at = 0;
    while (at + sizeof(uint64_t) <= text.size()) {
        if (low_byte_in_eight(text.data() + at)) {
            for (const size_t end = at + sizeof(uint64_t); at < end; ++at) {
                if (is_separator(text[at]))
                    return at;
            }
            continue;
        }
        at += sizeof(uint64_t);
    }
    while (at < text.size() && !is_separator(text[at]))
        ++at;
    return at;
}

// Appends what fits of `part` to the kept start of a record.
void keep(RecordCutter* cutter, std::string_view part)
{
    const size_t room = cutter->kept.size() - cutter->kept_size;
    const size_t taken = std::min(room, part.size());
    std::copy_n(part.data(), taken, cutter->kept.data() + cutter->kept_size);
    cutter->kept_size += taken;
}

// Hands out the kept record and empties the store. The bytes stay in place
// until the next keep(), so the view outlives this call.
std::string_view release_kept(RecordCutter* cutter)
{
    const std::string_view record(cutter->kept.data(), cutter->kept_size);
    cutter->kept_size = 0;
    return record;
}

} // namespace

int take_record(RecordCutter* cutter, std::string_view* input, std::string_view* record)
{
    for (;;) {
        const size_t end = first_separator(*input);
        if (end == input->size()) {
            keep(cutter, *input);
            *input = {};
            return -1;
        }
        std::string_view found = text_part(*input, 0, end);
        input->remove_prefix(end + 1);
        if (cutter->kept_size > 0) {
            keep(cutter, found);
            found = release_kept(cutter);
        }
        // flac writes two dozen backspaces in a row: empty records say nothing.
        if (!found.empty()) {
            *record = found;
            return 0;
        }
    }
}

std::string_view growing_record(const RecordCutter& cutter)
{
    return {cutter.kept.data(), cutter.kept_size};
}

int take_last_record(RecordCutter* cutter, std::string_view* record)
{
    if (cutter->kept_size == 0)
        return -1;
    *record = release_kept(cutter);
    return 0;
}
