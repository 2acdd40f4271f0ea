// SPDX-License-Identifier: MIT
// A part of a text that cannot throw, unlike std::string_view::substr: one
// call that may throw links the C++ runtime's exception machinery into
// every program and host that uses the library.
#pragma once

#include <algorithm>
#include <string_view>

// The part of `text` from `at` on, at most `count` bytes; empty past its end.
[[nodiscard]] constexpr std::string_view text_part(std::string_view text, size_t at,
                                                   size_t count = std::string_view::npos)
{
    if (at > text.size())
        return {};
    return std::string_view(text.data() + at, std::min(count, text.size() - at));
}
