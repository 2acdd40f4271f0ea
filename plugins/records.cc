// SPDX-License-Identifier: MIT
#include "records.h"
#include "text_part.h"

#include <algorithm>

namespace {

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
        const size_t end = input->find_first_of(RECORD_SEPARATORS);
        if (end == std::string_view::npos) {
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
