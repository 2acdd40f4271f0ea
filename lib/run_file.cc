// SPDX-License-Identifier: MIT
// The input file a run's encoder works on, from the plugin's file reports.
#include "run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Keeps the newest valid file report in the run and copies it out when the host asks; until one
// arrives, the query fails with ENOENT.
void note_file_report(RunFile* file, std::string_view line, const std::array<char, LAST_MESSAGE_BYTES>& name)
{
    // Both numbers are written only after the whole line passes, so a refused line leaves the
    // earlier report intact.
    if (vantrel_read_file_report(line.data(), line.size(), &file->place, &file->count) != 0)
        return;
    file->known = true;
    file->name = name;
}

extern "C" int vantrel_run_file(const vantrel_run* run, long* place, long* count, char* name, size_t name_size)
{
    if (run == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (!run->file.known) {
        errno = ENOENT;
        return -1;
    }
    if (place != nullptr)
        *place = run->file.place;
    if (count != nullptr)
        *count = run->file.count;
    if (name != nullptr && name_size > 0) {
        // With name_size 5, "track.wav" becomes "trac" and a NUL.
        const size_t length = std::min(std::strlen(run->file.name.data()), name_size - 1);
        std::memcpy(name, run->file.name.data(), length);
        name[length] = '\0';
    }
    return 0;
}
