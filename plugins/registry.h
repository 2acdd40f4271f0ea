// SPDX-License-Identifier: MIT
// The plugins of the kit, as plugins/registry lists them: the one program
// that holds them all picks its plugin here by the name it was called by,
// and the tests, fuzz targets and benchmarks run over every row.
#pragma once

#include "plugin_core.h"
#include "text_part.h"

#include <span>
#include <string_view>

struct RegistryRow {
    std::string_view name;               // "flac": its parser is plugins/flac.cc
    Plugin plugin;                       // what the core runs
    std::string_view programs;           // the encoder programs the table maps to it, "mpcenc mppenc"
    std::string_view package;            // the encoder's Debian package, "" when unpackaged
    std::string_view table_arguments;    // after the program in the table, "toolame {total}"
    std::string_view command;            // a real run: {in} a WAV, {out} the output's stem; "" when none
    int seconds;                         // of input, for a real run of a few seconds
    std::string_view recordings;         // in tests/fixtures/recordings, parted by blanks, the typical first
    std::string_view recorded_arguments; // what the recordings are followed with, parted by blanks
};

// Takes the next word of `words`, the words of a row's field parted by
// blanks, off its front; empty once none is left.
[[nodiscard]] constexpr std::string_view take_word(std::string_view* words)
{
    while (!words->empty() && words->front() == ' ')
        words->remove_prefix(1);
    const size_t end = words->find(' ');
    const std::string_view word = text_part(*words, 0, end);
    words->remove_prefix(word.size());
    return word;
}

// Every row, in the registry's order.
[[nodiscard]] std::span<const RegistryRow> registry_rows();

// The row whose program is `program` ("Vantrel_plugin-flac"); nullptr when none is.
[[nodiscard]] const RegistryRow* find_registry_row(std::string_view program);
