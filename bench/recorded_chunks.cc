// SPDX-License-Identifier: MIT
#include "recorded_chunks.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t LOG_BYTES = 16384;
constexpr size_t WRITES = 2048;
constexpr size_t PATH_BYTES = 4096;

// One recorded write: when it ended, as seconds from the start, and where the
// output stood after it, as bytes from the start.
struct Write {
    double at;
    size_t end;
};

struct Recording {
    std::array<char, LOG_BYTES> output;
    size_t size;
    std::array<Write, WRITES> writes;
    size_t count;
};

[[nodiscard]] FILE* open_recording(const char* name, const char* suffix)
{
    std::array<char, PATH_BYTES> path{};
    std::snprintf(path.data(), path.size(), "%s/%s.%s", VANTREL_RECORDINGS, name, suffix);
    return std::fopen(path.data(), "r");
}

// Reads the log without the header line that script writes first, which the
// timing file does not count.
[[nodiscard]] int read_output(const char* name, Recording* recording)
{
    FILE* log = open_recording(name, "log");
    if (log == nullptr)
        return -1;
    int c = 0;
    while ((c = std::fgetc(log)) != EOF && c != '\n') {
    }
    recording->size = std::fread(recording->output.data(), 1, recording->output.size(), log);
    const bool whole = std::feof(log) != 0;
    std::fclose(log);
    return whole ? 0 : -1;
}

// Reads the timing file: one "DELAY SIZE" line per write, the delay counted
// from the write before.
[[nodiscard]] int read_writes(const char* name, Recording* recording)
{
    FILE* timing = open_recording(name, "timing");
    if (timing == nullptr)
        return -1;
    double at = 0.0;
    size_t end = 0;
    double delay = 0.0;
    size_t size = 0;
    recording->count = 0;
    while (std::fscanf(timing, "%lf %zu", &delay, &size) == 2 && recording->count < WRITES) {
        at += delay;
        end += size;
        recording->writes[recording->count++] = {at, end};
    }
    std::fclose(timing);
    return end <= recording->size ? 0 : -1;
}

// Appends output[from, from + length) and a NUL to the chunk text.
[[nodiscard]] int add_chunk(const Recording& recording, size_t from, size_t length, size_t* used,
                            RecordedChunks* out)
{
    if (out->count == out->chunks.size() || *used + length + 1 > out->text.size())
        return -1;
    char* chunk = out->text.data() + *used;
    std::memcpy(chunk, recording.output.data() + from, length);
    chunk[length] = '\0';
    out->chunks[out->count++] = std::string_view(chunk, std::strlen(chunk));
    *used += length + 1;
    return 0;
}

} // namespace

int load_recorded_chunks(const char* name, size_t chunk_bytes, double interval_s, RecordedChunks* out)
{
    static Recording recording;
    if (read_output(name, &recording) != 0 || read_writes(name, &recording) != 0)
        return -1;
    out->count = 0;
    size_t used = 0;
    size_t taken = 0; // bytes read or dropped so far
    size_t next = 0;  // the first write not wholly taken
    double now = 0.0;
    while (next < recording.count) {
        // A read with nothing waiting returns with the next write.
        if (recording.writes[next].at > now)
            now = recording.writes[next].at;
        while (next < recording.count && recording.writes[next].at <= now)
            ++next;
        const size_t waiting = recording.writes[next - 1].end - taken;
        if (add_chunk(recording, taken, waiting < chunk_bytes ? waiting : chunk_bytes, &used, out) != 0)
            return -1;
        taken = recording.writes[next - 1].end; // the rest of what waits is dropped
        now += interval_s;
    }
    return 0;
}
