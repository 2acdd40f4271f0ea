// SPDX-License-Identifier: MIT
// Views into a record that never throw. std::string_view::substr checks its
// start and may throw, and one such call brings the C++ runtime's exception
// code into a program, with __tls_get_addr from the dynamic linker.
#pragma once

#include <cstddef>
#include <string_view>

// The `count` bytes of `text` from `start`, cut to what `text` holds.
[[nodiscard]] constexpr std::string_view view_of(std::string_view text, size_t start,
                                                 size_t count = std::string_view::npos)
{
    text.remove_prefix(start < text.size() ? start : text.size());
    if (count < text.size())
        text.remove_suffix(text.size() - count);
    return text;
}
