// SPDX-License-Identifier: MIT
#include "recorded_records.h"

#include "records.h"

#include <cstdio>

namespace {

constexpr size_t PATH_BYTES = 4096;

// Reads the log without the header line that script writes first.
[[nodiscard]] int read_output(const char* name, RecordedRecords* out)
{
    std::array<char, PATH_BYTES> path{};
    std::snprintf(path.data(), path.size(), "%s/%s.log", VANTREL_RECORDINGS, name);
    FILE* log = std::fopen(path.data(), "r");
    if (log == nullptr)
        return -1;
    int c = 0;
    while ((c = std::fgetc(log)) != EOF && c != '\n') {
    }
    out->size = std::fread(out->text.data(), 1, out->text.size(), log);
    const bool whole = std::feof(log) != 0;
    std::fclose(log);
    return whole ? 0 : -1;
}

} // namespace

int load_recorded_records(const char* name, RecordedRecords* out)
{
    if (read_output(name, out) != 0)
        return -1;
    // The whole output is one chunk, so every record is a view into it.
    RecordCutter cutter;
    std::string_view rest(out->text.data(), out->size);
    std::string_view record;
    out->count = 0;
    while (take_record(&cutter, &rest, &record) == 0) {
        if (out->count == out->records.size())
            return -1;
        out->records[out->count++] = record;
    }
    return out->count > 0 ? 0 : -1;
}
