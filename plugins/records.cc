// SPDX-License-Identifier: MIT
#include "records.h"

#include "byte_words.h"
#include "text_part.h"

#include <string.h>

#include <algorithm>
#include <cstdint>

namespace {

// A separator's place that must be looked for again: the search for it
// has been passed, or the chunk is new.
constexpr size_t LOOK_AGAIN = SIZE_MAX;

// Where `separator` comes next in `input`, counted from its end; 0 when it
// is not there.
[[nodiscard]] size_t find_from_end(std::string_view input, char separator)
{
    const char* found = find_byte(input.data(), input.size(), separator);
    return found == nullptr ? 0 : input.size() - static_cast<size_t>(found - input.data());
}

// Most records are short (TooLAME's are seven bytes, mpcenc's status lines
// 77): their first bytes are looked at a word at a time, which costs less
// than a call of the vectorised search for each separator.
constexpr size_t LOOKED_AT_FIRST = 128;

// Where the first separator in `input` is, or its size. Past its first few
// bytes, each separator is looked for by the C library's vectorised search
// only once the last place found for it has been passed, so a chunk is
// read once for each.
[[nodiscard]] size_t first_separator(RecordCutter* cutter, std::string_view input)
{
    const size_t near = std::min(input.size(), LOOKED_AT_FIRST);
    size_t at = 0;
    for (; at + WORD_BYTES <= near; at += WORD_BYTES) {
        const uint64_t word = load_word(input.data() + at);
        const uint64_t controls = bytes_below(word, SEPARATORS_END);
        if (controls == 0)
            continue;
        // The first control byte in memory order is marked exactly where
        // words are little-endian, and it is most often the separator.
        const size_t first_control = at + first_marked_byte(controls);
        if (is_record_separator(input[first_control]))
            return first_control;
        const uint64_t separators = bytes_among(word, RECORD_SEPARATORS);
        if (separators != 0)
            return at + first_marked_byte(separators);
    }
    for (; at < near; ++at) {
        if (is_record_separator(input[at]))
            return at;
    }
    size_t first = input.size();
    for (size_t i = 0; i < RECORD_SEPARATORS.size(); ++i) {
        size_t& from_end = cutter->separator_from_end[i];
        if (from_end != 0 && from_end > input.size())
            from_end = find_from_end(input, RECORD_SEPARATORS[i]);
        if (from_end != 0)
            first = std::min(first, input.size() - from_end);
    }
    return first;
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
        const size_t end = first_separator(cutter, *input);
        if (end == input->size()) {
            keep(cutter, *input);
            *input = {};
            cutter->separator_from_end.fill(LOOK_AGAIN); // the next chunk is another
            return -1;
        }
        std::string_view found = text_part(*input, 0, end);
        input->remove_prefix(end + 1);
        // flac writes two dozen backspaces in a row: the empty records
        // between them are passed over at once.
        while (!input->empty() && is_record_separator(input->front()))
            input->remove_prefix(1);
        if (cutter->kept_size > 0) {
            keep(cutter, found);
            found = release_kept(cutter);
        }
        // An empty record says nothing.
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
