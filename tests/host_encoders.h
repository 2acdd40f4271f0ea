// SPDX-License-Identifier: MIT
// Real encoder runs for the host tests: each encoder with a plugin, its
// command line, and inputs made with sox at run time.
#pragma once

#include "process_harness.h"
#include "registry.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct EncoderCase {
    std::string encoder; // the program the command runs
    std::string plugin;  // the program the plugin table names
    int seconds;         // of input, for a run of a few seconds
    std::string command; // {in} and {out} stand for the input and output
};

// Every plugin of the registry whose encoder is packaged, with a real run of it.
inline std::vector<EncoderCase> encoder_cases()
{
    std::vector<EncoderCase> cases;
    for (const RegistryRow& row : registry_rows()) {
        if (row.command.empty())
            continue;
        const std::string command(row.command);
        cases.push_back({command.substr(0, command.find(' ')), std::string(row.plugin.program), row.seconds, command});
    }
    return cases;
}

inline const std::vector<EncoderCase> ENCODER_CASES = encoder_cases();

// Names the case in test listings.
inline void PrintTo(const EncoderCase& c, std::ostream* out)
{
    *out << c.encoder;
}

// Skips the test when sox, which makes the inputs, is not there.
#define SKIP_WITHOUT_SOX()                                                                                  \
    do {                                                                                                    \
        if (!program_available("sox"))                                                                      \
            GTEST_SKIP() << "sox is not installed";                                                         \
    } while (false)

// Makes `seconds` of stereo pink noise at 44.1 kHz; empty on failure.
inline std::string make_wav(const TempFolder& folder, int seconds)
{
    const std::string path = folder.file("in-" + std::to_string(seconds) + ".wav");
    if (std::filesystem::exists(path))
        return path;
    const std::string command = "sox -q -n -r 44100 -c 2 -b 16 " + shell_quote(path) + " synth " +
                                std::to_string(seconds) + " pinknoise";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// The encoder's words with {in} and {out} filled in.
inline std::vector<std::string> encoder_words(const EncoderCase& c, std::string_view in, std::string_view out)
{
    std::vector<std::string> words;
    std::string_view rest(c.command);
    while (!rest.empty()) {
        const size_t end = rest.find(' ');
        std::string word(rest.substr(0, end));
        for (const auto& [mark, value] : {std::pair{std::string_view("{in}"), in}, {"{out}", out}}) {
            if (const size_t at = word.find(mark); at != std::string::npos)
                word.replace(at, mark.size(), value);
        }
        words.push_back(word);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return words;
}

// Skips the test when the encoder or its plugin is not there.
#define SKIP_WITHOUT(c)                                                                                     \
    do {                                                                                                    \
        if (!program_available((c).encoder))                                                                \
            GTEST_SKIP() << (c).encoder << " is not installed";                                             \
        if (!std::filesystem::exists(std::string(VANTREL_PLUGIN_DIR) + "/" + (c).plugin))                   \
            GTEST_SKIP() << (c).plugin << " is not built";                                                  \
    } while (false)
