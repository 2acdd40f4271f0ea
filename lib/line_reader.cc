// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <cstring>

std::span<char> free_space(LineReader* reader)
{
    return std::span<char>(reader->bytes).subspan(reader->size);
}

void add_bytes(LineReader* reader, size_t count)
{
    if (!reader->dropping) {
        reader->size += count;
        return;
    }
    // The bytes up to the cut line's end belong to it.
    const std::string_view added(reader->bytes.data() + reader->size, count);
    const size_t newline = added.find('\n');
    // None of these bytes are counted, so free_space hands out the same room again and the next
    // read overwrites them.
    if (newline == std::string_view::npos)
        return;
    reader->dropping = false;
    std::memmove(reader->bytes.data() + reader->size, added.data() + newline + 1, count - newline - 1);
    reader->size += count - newline - 1;
}

size_t take_line(LineReader* reader, bool at_end, std::span<char, REPORT_LINE_BYTES> line)
{
    const std::string_view waiting(reader->bytes.data(), reader->size);
    const size_t newline = waiting.find('\n');
    // Without a newline this wraps from npos to 0, a value that the branch below replaces before
    // it is used.
    size_t length = newline + 1;
    if (newline == std::string_view::npos) {
        const bool full = reader->size == reader->bytes.size();
        if (!full && !(at_end && reader->size > 0))
            return 0;
        length = reader->size;
        // A full buffer without '\n' means the line goes on, so add_bytes discards up to its
        // newline; a shorter last line taken at_end leaves dropping false.
        reader->dropping = full;
    }
    std::memcpy(line.data(), reader->bytes.data(), length);
    std::memmove(reader->bytes.data(), reader->bytes.data() + length, reader->size - length);
    reader->size -= length;
    return length;
}
