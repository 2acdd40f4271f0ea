// SPDX-License-Identifier: MIT
// TooLAME's {total}: the frames of the input WAV, counted from its header,
// and written into the table row by the library.
#include "temp_folder.h"
#include "wav_header.h"
#include "wav_total.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// With 4 bytes to a sample, 1152 * 4 * 10 bytes are 11520 samples, which make exactly 10 frames of
// 1152. Headers that can't give a count must return -1 rather than a guess.
TEST(ToolameTotal, FramesFromTheWavHeader)
{
    long frames = 0;
    ASSERT_EQ(wav_frames(wav_header(4, 1152 * 4 * 10, false), TOOLAME_FRAME_SAMPLES, &frames), 0);
    EXPECT_EQ(frames, 10);
    // Four bytes more make 11521 samples, one past ten full frames, so the count rounds up to 11.
    ASSERT_EQ(wav_frames(wav_header(4, 1152 * 4 * 10 + 4, true), TOOLAME_FRAME_SAMPLES, &frames), 0);
    EXPECT_EQ(frames, 11); // a part frame is a frame
    EXPECT_EQ(wav_frames(wav_header(0, 4000, false), TOOLAME_FRAME_SAMPLES, &frames), -1);
    EXPECT_EQ(wav_frames("RIFF....WAVEdata", TOOLAME_FRAME_SAMPLES, &frames), -1);
    EXPECT_EQ(wav_frames("not a wav", TOOLAME_FRAME_SAMPLES, &frames), -1);
    // Thirty bytes can't hold the 12-byte RIFF header and a whole 24-byte fmt chunk, so the cut
    // falls before the data size can be known.
    EXPECT_EQ(wav_frames(wav_header(4, 4000, false).substr(0, 30), TOOLAME_FRAME_SAMPLES, &frames), -1);
}

// The argument is found by its extension in either case, and "out.mp2" after it doesn't count.
// Moving the null terminator to index 3 leaves three arguments and no input, which gives a null
// pointer.
TEST(ToolameTotal, TheInputIsTheLastWavArgument)
{
    std::vector<const char*> argv = {"toolame", "-b", "192", "in.WAV", "out.mp2", nullptr};
    EXPECT_STREQ(toolame_input(argv.data()), "in.WAV");
    argv[3] = nullptr;
    EXPECT_EQ(toolame_input(argv.data()), nullptr);
}

// The words lie back to back in plugin.text, each ended by a NUL, and word_count alone says where
// they stop. The copies stay as they were when the row is filled later.
std::vector<std::string> row_words(const vantrel_plugin& plugin)
{
    std::vector<std::string> words;
    const char* word = plugin.text;
    // The extra 1 steps over the NUL, so an empty word still moves the pointer on.
    for (int i = 0; i < plugin.word_count; ++i, word += std::strlen(word) + 1)
        words.emplace_back(word);
    return words;
}

// Returned by value, so a test can fill its row without changing the next one looked up.
vantrel_plugin toolame_row()
{
    vantrel_plugin plugin{};
    EXPECT_EQ(vantrel_plugin_find(nullptr, "toolame", &plugin), 0);
    return plugin;
}

// The library fills the row's {total} from the input WAV, or from the
// host's number; a row without it is left alone; each failure says why.
TEST(ToolameTotal, TheLibraryFillsTheRowsTotal)
{
    TempFolder folder;
    const std::string in = folder.file("in.wav");
    // The temporary stream closes at the end of this statement, so the whole header is on disk
    // before the library opens the file.
    std::ofstream(in, std::ios::binary) << wav_header(4, 1152 * 4 * 10 + 4, true);
    const std::vector<const char*> encoder = {"toolame", "-b", "192", in.c_str(), "out.mp2", nullptr};
    vantrel_plugin plugin = toolame_row();
    // The checks below read the total with back(), which holds only while {total} is the row's
    // last word.
    ASSERT_EQ(row_words(plugin).back(), "{total}");
    std::array<char, 256> error{};
    ASSERT_EQ(vantrel_plugin_fill_total(&plugin, encoder.data(), error.data(), error.size()), 0) << error.data();
    EXPECT_EQ(row_words(plugin).back(), "11");
    EXPECT_EQ(row_words(plugin).size(), row_words(toolame_row()).size());
    long frames = 0;
    ASSERT_EQ(vantrel_wav_frames(in.c_str(), 1152, &frames), 0);
    EXPECT_EQ(frames, 11);
    vantrel_plugin given = toolame_row();
    ASSERT_EQ(vantrel_plugin_set_total(&given, 345), 0);
    EXPECT_EQ(row_words(given).back(), "345");
    vantrel_plugin flac{};
    ASSERT_EQ(vantrel_plugin_find(nullptr, "flac", &flac), 0);
    const std::vector<std::string> flac_words = row_words(flac);
    EXPECT_EQ(vantrel_plugin_fill_total(&flac, encoder.data(), nullptr, 0), 0);
    EXPECT_EQ(row_words(flac), flac_words);

    const std::string text = folder.file("notes.txt");
    std::ofstream(text) << "no header here";
    const std::string fifo = folder.file("fifo.wav");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so the library
    // must refuse it without hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = folder.file("missing.wav");
    struct Case {
        std::vector<const char*> encoder;
        int errnum;
        std::string line;
    };
    // "notes.txt" exists but lacks the extension, so it fails like a command with no input at all.
    // "missing.wav" is chosen by name and fails only when opened.
    const std::vector<Case> cases = {
        {{"toolame", "-b", "192", nullptr}, ENOENT, "toolame: no .wav input to count the frames of"},
        {{"toolame", text.c_str(), nullptr}, ENOENT, "toolame: no .wav input to count the frames of"},
        {{"toolame", missing.c_str(), nullptr}, ENOENT, missing + ": No such file or directory"},
        {{"toolame", fifo.c_str(), nullptr}, EINVAL, fifo + ": no WAV header to count the frames of"},
    };
    // A fresh row, a cleared buffer and a zeroed errno keep one case's result from passing for the
    // next one's.
    for (const Case& c : cases) {
        vantrel_plugin row = toolame_row();
        error.fill('\0');
        errno = 0;
        EXPECT_EQ(vantrel_plugin_fill_total(&row, c.encoder.data(), error.data(), error.size()), -1) << c.line;
        EXPECT_EQ(errno, c.errnum) << c.line;
        EXPECT_EQ(error.data(), c.line);
    }
    std::ofstream(folder.file("text.wav")) << "no header here";
    EXPECT_EQ(vantrel_wav_frames(folder.file("text.wav").c_str(), 1152, &frames), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(vantrel_plugin_set_total(&given, 0), -1);
    EXPECT_EQ(vantrel_plugin_fill_total(nullptr, encoder.data(), nullptr, 0), -1);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
