// SPDX-License-Identifier: MIT
// vantrel-run's pure parts: its command line, TooLAME's total, and what it
// prints of a report.
#include "host_encoders.h"
#include "options.h"
#include "plugin_command.h"
#include "progress_bar.h"
#include "report_output.h"
#include "wav_header.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<const char*> argv;
    int result;
    const char* error; // the start of the reason, for a refused line
};

const OptionCase OPTION_CASES[] = {
    {{"vantrel-run", "--", "flac", "x.wav"}, 0, ""},
    {{"vantrel-run", "--json", "--plugin", "cat -", "--total", "120", "--columns", "100", "--", "toolame"}, 0, ""},
    {{"vantrel-run", "--help"}, 0, ""},
    {{"vantrel-run"}, -1, "no encoder"},
    {{"vantrel-run", "flac", "x.wav"}, 0, ""},
    {{"vantrel-run", "--json", "flac", "--json"}, 0, ""},
    {{"vantrel-run", "--json", "-flac", "x.wav"}, -1, "unknown option -flac"},
    {{"vantrel-run", "--json"}, -1, "no encoder"},
    {{"vantrel-run", "--"}, -1, "no encoder after --"},
    {{"vantrel-run", "--total"}, -1, "--total needs a value"},
    {{"vantrel-run", "--total", "0", "--", "toolame"}, -1, "--total needs a whole number"},
    {{"vantrel-run", "--total", "12x", "--", "toolame"}, -1, "--total needs a whole number"},
    {{"vantrel-run", "--columns", "5", "--", "flac"}, -1, "--columns needs a width"},
    {{"vantrel-run", "--plugin", " ", "--", "flac"}, -1, "--plugin needs a program"},
    {{"vantrel-run", "--verbose", "--", "flac"}, -1, "unknown option --verbose"},
};

TEST(RunOptions, ReadAsTheUsageSays)
{
    for (const OptionCase& c : OPTION_CASES) {
        RunOptions options;
        std::array<char, 160> error{};
        std::vector<char*> argv;
        for (const char* word : c.argv)
            argv.push_back(const_cast<char*>(word));
        EXPECT_EQ(read_run_options(argv, &options, error), c.result) << c.argv.back();
        EXPECT_EQ(std::string(error.data()).find(c.error), 0U) << error.data();
    }
    RunOptions options;
    std::array<char, 160> error{};
    std::vector<char*> argv;
    for (const char* word : OPTION_CASES[1].argv)
        argv.push_back(const_cast<char*>(word));
    ASSERT_EQ(read_run_options(argv, &options, error), 0);
    EXPECT_TRUE(options.json);
    EXPECT_STREQ(options.plugin, "cat -");
    EXPECT_EQ(options.total, 120);
    EXPECT_EQ(options.columns, 100);
    EXPECT_EQ(options.encoder, 9);
}

// Without "--" the encoder is the first word that is no option, and what
// follows it is the encoder's, options or not.
TEST(RunOptions, TheEncoderMayFollowTheOptionsWithoutDashes)
{
    const std::pair<std::vector<const char*>, int> cases[] = {
        {{"vantrel-run", "flac", "-8", "x.wav"}, 1},
        {{"vantrel-run", "--json", "flac", "--json"}, 2},
        {{"vantrel-run", "--plugin", "cat", "--total", "9", "toolame", "--", "x.wav"}, 5},
        {{"vantrel-run", "--json", "--", "--odd-encoder"}, 3},
    };
    for (const auto& [words, encoder] : cases) {
        std::vector<char*> argv;
        for (const char* word : words)
            argv.push_back(const_cast<char*>(word));
        RunOptions options;
        std::array<char, 160> error{};
        ASSERT_EQ(read_run_options(argv, &options, error), 0) << error.data();
        EXPECT_EQ(options.encoder, encoder) << words[static_cast<size_t>(encoder)];
    }
}

std::vector<std::string> plugin_words(const PluginCommand& command)
{
    std::vector<std::string> words;
    for (size_t i = 0; command.argv[i] != nullptr; ++i)
        words.emplace_back(command.argv[i]);
    // The plugin is the kit's program beside the table, by its path.
    if (!words.empty() && words[0].find('/') != std::string::npos) {
        EXPECT_EQ(access(words[0].c_str(), X_OK), 0) << words[0];
        words[0] = std::filesystem::path(words[0]).filename().string();
    }
    return words;
}

TEST(ToolameTotal, FillsTheTablesTotalFromTheInputOrTheOption)
{
    TempFolder folder;
    // One second of 16-bit stereo silence: 44100 samples, 38 frames and a part.
    const std::string in = folder.file("in.wav");
    {
        std::ofstream wav(in, std::ios::binary);
        wav << wav_header(4, 44100 * 4, false) << std::string(44100 * 4, '\0');
        ASSERT_TRUE(wav.flush());
    }
    std::vector<char*> encoder;
    for (const char* word : {"toolame", "-b", "192"})
        encoder.push_back(const_cast<char*>(word));
    encoder.push_back(const_cast<char*>(in.c_str()));
    encoder.push_back(nullptr); // as argv ends
    const std::span<char* const> words = std::span(encoder).first(encoder.size() - 1);
    RunOptions options;
    PluginCommand command;
    ASSERT_EQ(make_plugin_command(options, words, &command), 0);
    EXPECT_EQ(plugin_words(command), (std::vector<std::string>{"Vantrel_plugin-toolame", "toolame", "39"}));
    options.total = 345;
    PluginCommand given;
    ASSERT_EQ(make_plugin_command(options, words, &given), 0);
    EXPECT_EQ(plugin_words(given).back(), "345");
    options.plugin = "my-plugin  --fast";
    PluginCommand named;
    ASSERT_EQ(make_plugin_command(options, words, &named), 0);
    EXPECT_EQ(plugin_words(named), (std::vector<std::string>{"my-plugin", "--fast"}));
}

// vantrel-run passes a plugin's message on as the plugins write theirs:
// nothing a terminal would act on reaches the terminal it prints on.
TEST(ReportOutput, LinesLeaveOutWhatATerminalActsOn)
{
    const vantrel_report warning{VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, 0};
    std::array<char, 256> line{};
    const size_t length = format_report_line(warning, "disk \x1b]0;owned\x07" "full\r\xc2\x9b", line);
    EXPECT_EQ(std::string_view(line.data(), length), "[W \"disk \\]0;ownedfull\"]\n");
    // A line cut to fit keeps its end, and a character whole.
    std::array<char, 12> short_line{};
    const size_t cut = format_report_line(warning, "caf\xc3\xa9 au lait", short_line);
    EXPECT_EQ(std::string_view(short_line.data(), cut), "[W \"caf\"]\n");
}

// What vantrel-run prints of a report reads back as the same report.
TEST(ReportOutput, LinesReadBackAsTheSameReport)
{
    const std::pair<vantrel_report, const char*> reports[] = {
        {{VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.42, 0}, ""},
        {{VANTREL_PROGRESS, VANTREL_ACCEPTED, 1.0, 0}, "say \"done\""},
        {{VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, 0}, "a]b\\c"},
        {{VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, 0}, "cannot open \"x.wav\""},
    };
    for (const auto& [report, message] : reports) {
        std::array<char, 256> line{};
        const size_t length = format_report_line(report, message, line);
        ASSERT_EQ(line[length - 1], '\n');
        vantrel_report read{};
        std::array<char, 256> read_message{};
        EXPECT_EQ(vantrel_read_report(line.data(), length, &read, read_message.data(), read_message.size()),
                  report.kind)
            << line.data();
        EXPECT_STREQ(read_message.data(), message);
        if (report.kind == VANTREL_PROGRESS) {
            EXPECT_EQ(read.progress, report.progress);
        }
    }
}

// A progress of -0 is written as 0, in lines and in JSON.
TEST(ReportOutput, NegativeZeroIsZero)
{
    const vantrel_report zero{VANTREL_PROGRESS, VANTREL_ACCEPTED, -0.0, 0};
    std::array<char, 256> text{};
    format_report_line(zero, "", text);
    EXPECT_STREQ(text.data(), "[P 0.000000]\n");
    format_report_json(zero, "", text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"progress\",\"progress\":0.000000}\n");
}

// JSON strings hold strict UTF-8 alone: a byte that is no part of a valid
// character is read as Latin-1 and escaped, a control is escaped, and a
// character that the library's buffer cut in two at the end is left out.
TEST(ReportOutput, JsonStringsAreStrictUtf8)
{
    struct JsonCase {
        const char* message;
        size_t message_length; // in the plugin's line
        const char* json;
    };
    const JsonCase cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac", 9, "caf\xc3\xa9 \xe2\x82\xac"},
        {"caf\xe9 cr\xe8me", 10, "caf\\u00e9 cr\\u00e8me"},
        {"\xff\xfe \xc0\xaf \xed\xa0\x80", 9, "\\u00ff\\u00fe \\u00c0\\u00af \\u00ed\\u00a0\\u0080"},
        {"\x1b[2J\x7f \xc2\x9b \x9b", 10, "\\u001b[2J\\u007f \\u009b \\u009b"},
        {"cut \xc3", 5, "cut \\u00c3"},        // the plugin's own stray byte
        {"cut \xc3", 900, "cut "},             // a character the buffer cut
        {"cut \xe2\x82", 900, "cut "},
        {"whole \xc3\xa9", 900, "whole \xc3\xa9"},
    };
    for (const JsonCase& c : cases) {
        const vantrel_report warning{VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, c.message_length};
        std::array<char, 256> text{};
        format_report_json(warning, c.message, text);
        EXPECT_EQ(std::string(text.data()), std::string("{\"kind\":\"warning\",\"message\":\"") + c.json + "\"}\n")
            << testing::PrintToString(std::string(c.message));
    }
}

TEST(ReportOutput, JsonObjects)
{
    std::array<char, 256> text{};
    format_report_json({VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, 0}, "", text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"progress\",\"progress\":0.500000}\n");
    format_report_json({VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, 0}, "bad \"x\"\\\t", text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"error\",\"message\":\"bad \\\"x\\\"\\\\\\u0009\"}\n");
    format_end_json(0, 0, text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"end\",\"exit_status\":0}\n");
    format_end_json(143, 15, text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"end\",\"exit_status\":143,\"signal\":15}\n");
}

TEST(ProgressBar, FillsTheWidthButTheLastColumn)
{
    for (const int columns : {60, 80, 200}) {
        std::array<char, 512> text{};
        const size_t length = format_progress_bar(0.5, 12.0, columns, "", text);
        EXPECT_EQ(length, static_cast<size_t>(columns)) << text.data(); // the '\r' takes no column
        EXPECT_EQ(text[0], '\r');
        EXPECT_NE(std::string(text.data()).find("  50%  0:12 elapsed, 0:12 left"), std::string::npos) << text.data();
    }
    std::array<char, 512> start{};
    format_progress_bar(0.0, 0.2, 80, "", start);
    EXPECT_NE(std::string(start.data()).find("0%  0:00 elapsed, --:-- left"), std::string::npos) << start.data();
    std::array<char, 512> full{};
    format_progress_bar(1.0, 75.0, 80, "", full);
    EXPECT_NE(std::string(full.data()).find("#] 100%  1:15 elapsed, 0:00 left"), std::string::npos) << full.data();
}

// A file report printed again as a report line and as JSON, its name escaped
// in each so that it reads back the same.
TEST(ReportOutput, AFileReportAsALineAndAsJson)
{
    const vantrel_report file{VANTREL_FILE, VANTREL_ACCEPTED, -1.0, 12};
    std::array<char, 256> text{};
    format_file_line(file, {2, 3}, "side \"b\".wav", text);
    EXPECT_STREQ(text.data(), "[F 2 3 \"side \\\"b\\\".wav\"]\n");
    format_file_json(file, {1, 0}, "side \"b\".wav", text);
    EXPECT_STREQ(text.data(), "{\"kind\":\"file\",\"place\":1,\"count\":0,\"file\":\"side \\\"b\\\".wav\"}\n");
}

// The file being encoded stands before the bar, in a third of the line at
// most, its end kept, and the line still fills the width but the last column.
TEST(ProgressBar, ShowsTheFileBeforeTheBar)
{
    std::array<char, 512> text{};
    EXPECT_EQ(format_progress_bar(0.5, 12.0, 80, "b.wav 2/3", text), 80U);
    EXPECT_TRUE(std::string(text.data()).starts_with("\rb.wav 2/3 [#####")) << text.data();
    const std::string long_label = std::string(100, 'x') + "/side b.wav 2/3";
    EXPECT_EQ(format_progress_bar(0.5, 12.0, 90, long_label.c_str(), text), 90U);
    const std::string kept = long_label.substr(long_label.size() - 30); // 90 columns / 3
    EXPECT_TRUE(std::string(text.data()).starts_with("\r" + kept + " [")) << text.data();
    // The bar keeps its least width on a narrow terminal.
    format_progress_bar(0.5, 12.0, 30, "b.wav 2/3", text);
    EXPECT_NE(std::string(text.data()).find("[#####     ]"), std::string::npos) << text.data();
}

} // namespace
