// SPDX-License-Identifier: MIT
#include "records.h"
#include "text_part.h"

#include <algorithm>

namespace {

// Most records are short (TooLAME's are seven bytes): their first bytes are
// looked at one by one.
constexpr size_t LOOKED_AT_FIRST = 16;

// Bytes looked at together past those, in a loop without branches that the
// compiler turns into vector instructions, so that a chunk is read once
// for all the separators.
constexpr size_t SEPARATOR_STRIDE = 32;

// True when one of the SEPARATOR_STRIDE bytes from `bytes` is a separator.
bool separator_in_stride(const char* bytes)
{
    // Byte-wide, so that each vector instruction looks at as many as it holds.
    unsigned char found = 0;
    for (size_t i = 0; i < SEPARATOR_STRIDE; ++i)
        found |= static_cast<unsigned char>(is_record_separator(bytes[i]));
    return found != 0;
}

// Where the first separator in `input` is, or its size.
[[nodiscard]] size_t first_separator(std::string_view input)
{
    size_t at = 0;
    for (const size_t near = std::min(input.size(), LOOKED_AT_FIRST); at < near; ++at) {
        if (is_record_separator(input[at]))
            return at;
    }
    while (at + SEPARATOR_STRIDE <= input.size() && !separator_in_stride(input.data() + at))
        at += SEPARATOR_STRIDE;
    for (; at < input.size(); ++at) {
        if (is_record_separator(input[at]))
            return at;
    }
    return input.size();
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
