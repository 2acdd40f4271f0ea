// SPDX-License-Identifier: MIT
// The encoder's last output, kept for the host when the encoder fails: the
// keeper keeps it and the library shows its lines. Inline, as the rest of
// the toolkit, so that each compiles it into itself; nothing here throws.
#pragma once

#include "escapes.h"
#include "text_part.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// Enough for the last screenful of an encoder's messages.
constexpr size_t OUTPUT_TAIL_BYTES = 4096;

struct OutputTail {
    std::array<char, OUTPUT_TAIL_BYTES> bytes{};
    size_t size = 0;
    bool cut = false; // older output was dropped from the front
};

namespace output_tail_detail {

// Appends the visible text of one line to `out` at `*length`, with its
// '\n'; nothing for a line that shows nothing. `out` holds a whole tail.
inline void append_visible(std::string_view line, std::array<char, OUTPUT_TAIL_BYTES + 1>* out, size_t* length)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const size_t carriage_return = line.rfind('\r');
    if (carriage_return != std::string_view::npos)
        line.remove_prefix(carriage_return + 1);
    const size_t start = *length;
    size_t last_visible = start;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ESCAPE) {
            i += escape_length(text_part(line, i)) - 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < ' ' && byte != '\t')
            continue;
        (*out)[(*length)++] = line[i];
        if (byte != ' ' && byte != '\t')
            last_visible = *length;
    }
    *length = last_visible;
    if (*length > start)
        (*out)[(*length)++] = '\n';
}

} // namespace output_tail_detail

// Appends `chunk`, dropping the oldest bytes beyond OUTPUT_TAIL_BYTES.
inline void keep_output(OutputTail* tail, std::string_view chunk)
{
    if (chunk.size() >= tail->bytes.size()) {
        tail->cut = tail->cut || tail->size > 0 || chunk.size() > tail->bytes.size();
        chunk.remove_prefix(chunk.size() - tail->bytes.size());
        tail->size = 0;
    }
    const size_t room = tail->bytes.size() - tail->size;
    if (chunk.size() > room) {
        const size_t drop = chunk.size() - room;
        std::memmove(tail->bytes.data(), tail->bytes.data() + drop, tail->size - drop);
        tail->size -= drop;
        tail->cut = true;
    }
    std::memcpy(tail->bytes.data() + tail->size, chunk.data(), chunk.size());
    tail->size += chunk.size();
}


// Writes the lines of `output` as a terminal would show them: each line is
// what follows its last carriage return, without control characters or
// escape sequences, blank lines left out, each ending in '\n'. A first line
// that `cut` says lost its start is left out too. The text is terminated and
// cut from the front, at a line, to fit `size`. Returns its length.
inline size_t terminal_lines(std::string_view output, bool cut, char* text, size_t size)
{
    if (size == 0)
        return 0;
    if (cut) {
        const size_t newline = output.find('\n');
        output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
    }
    output = text_part(output, 0, OUTPUT_TAIL_BYTES);
    std::array<char, OUTPUT_TAIL_BYTES + 1> lines{};
    size_t length = 0;
    while (!output.empty()) {
        const size_t newline = output.find('\n');
        output_tail_detail::append_visible(text_part(output, 0, newline), &lines, &length);
        output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
    }
    size_t from = 0;
    while (length - from + 1 > size) {
        const void* next = std::memchr(lines.data() + from, '\n', length - from);
        from = next == nullptr ? length : static_cast<size_t>(static_cast<const char*>(next) - lines.data()) + 1;
    }
    std::memcpy(text, lines.data() + from, length - from);
    text[length - from] = '\0';
    return length - from;
}
