// SPDX-License-Identifier: MIT
#include "encoder_stdout.h"

#include <vantrel.h>

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> STDOUT_WORDS = {"-", "-c", "--stdout"};

} // namespace

const char* stdout_word(const char* table, std::span<char* const> encoder_argv)
{
    vantrel_plugin row{};
    // An empty command line stops here, before element 0 is read.
    if (encoder_argv.empty() || vantrel_plugin_find(table, encoder_argv[0], &row) != 0)
        return nullptr;
    for (size_t i = 1; i < encoder_argv.size() && encoder_argv[i] != nullptr; ++i) {
        // Whole words only: "-c" matches, "-c2" does not. The pointer returned is the caller's own
        // argument, not a copy.
        for (const std::string_view word : STDOUT_WORDS) {
            if (word == encoder_argv[i])
                return encoder_argv[i];
        }
    }
    return nullptr;
}
