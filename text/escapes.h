// SPDX-License-Identifier: MIT
// Terminal escape sequences in an encoder's output: mpcenc paints its banner
// and its "ERROR" in colour ("\x1b[33;41;1mERROR\x1b[0m: ..."), lame moves
// the cursor up over its panel ("\x1b[A").
#pragma once

#include <cstddef>
#include <string_view>

constexpr char ESCAPE = '\x1b';

// The length of the escape sequence at the start of `text`, which starts
// with ESCAPE: a control sequence (ESC '[') runs to its final byte, from '@'
// to '~'; any other escape takes one more byte. Cut short at the text's end.
[[nodiscard]] constexpr size_t escape_length(std::string_view text)
{
    if (text.size() < 2 || text[1] != '[')
        return text.size() < 2 ? text.size() : 2;
    size_t at = 2;
    while (at < text.size() && !(text[at] >= '@' && text[at] <= '~'))
        ++at;
    return at < text.size() ? at + 1 : at;
}
