// SPDX-License-Identifier: MIT
// The plugin table's rows, read from text.
#pragma once

#include <vantrel.h>

#include <string_view>

// Reads one row of the table: "ENCODER INTERVAL PLUGIN [ARGUMENT...]",
// words parted by blanks or tabs; a blank line or one starting with '#'
// is no row. Returns 1 with `plugin` filled when the row is for `encoder`,
// 0 when it is for another or no row, -1 when it is malformed.
[[nodiscard]] int read_plugin_row(std::string_view line, std::string_view encoder, vantrel_plugin* plugin);

// Stores the words of `text`, parted by blanks or tabs, in `plugin`.
// Returns 0, or -1 when there is none or they do not fit.
[[nodiscard]] int split_plugin_words(std::string_view text, vantrel_plugin* plugin);

// Finds the row for `encoder` in the whole table text. Returns 0 with
// `plugin` filled, or -1 when no well-formed row names it.
[[nodiscard]] int find_plugin_row(std::string_view table, std::string_view encoder, vantrel_plugin* plugin);

// Finds the row for `encoder` in `installed`, the installed table's text,
// and then in the rows of the kit's own plugins that the library holds.
// Returns 0 with `plugin` filled, or -1 when no well-formed row names it.
[[nodiscard]] int find_listed_plugin(std::string_view installed, std::string_view encoder, vantrel_plugin* plugin);
