// SPDX-License-Identifier: MIT
// The report lines the core prints, read back with the tester's reader, and
// the console text they are made from.
#include "console_text.h"
#include "record_fields.h"
#include "report_decode.h"
#include "report_output.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;

TEST(ReportOutput, ProgressReadsBackAsTheSameFraction)
{
    std::array<char, WRITTEN_LINE_BYTES> line{};
    EXPECT_EQ(format_progress(0.42, line), "[P 0.420000]\n");
    EXPECT_EQ(format_progress(1.0, line), "[P 1.000000]\n");
}

TEST(ReportOutput, AMessageIsEscapedAndReadsBackWhole)
{
    struct MessageCase {
        std::string_view text;
        std::string_view line;
        std::string_view read_back;
    };
    const MessageCase cases[] = {
        {"cannot open", "[E \"cannot open\"]\n", "cannot open"},
        {"  say \"hi\" ", "[E \"say \\\"hi\\\"\"]\n", "say \"hi\""},
        {"a]b\\c", "[E \"a\\]b\\\\c\"]\n", "a]b\\c"},
        {"tab\there\x01", "[E \"tab\there\"]\n", "tab\there"},
        // What a terminal acts on is left out, C1 controls too, alone or in
        // UTF-8; other characters stay whole.
        {"red\x1b[31m \xc2\x9b" "2J\x9b caf\xc3\xa9", "[E \"red[31m 2J caf\xc3\xa9\"]\n", "red[31m 2J caf\xc3\xa9"},
    };
    for (const MessageCase& c : cases) {
        std::array<char, WRITTEN_LINE_BYTES> line{};
        const std::string_view report = format_message(REPORT_ERROR, c.text, line);
        EXPECT_EQ(report, c.line);
        const std::string terminated(report);
        double progress = 0.0;
        std::array<char, WRITTEN_LINE_BYTES> message{};
        EXPECT_EQ(parse_report(terminated.c_str(), &progress, message), PLUGIN_MSG_ERROR);
        EXPECT_EQ(std::string_view(message.data()), c.read_back);
    }
}

TEST(ReportOutput, AMessageWithoutWordsGivesNoLine)
{
    std::array<char, WRITTEN_LINE_BYTES> line{};
    EXPECT_TRUE(format_message(REPORT_WARNING, "", line).empty());
    EXPECT_TRUE(format_message(REPORT_WARNING, " \t ", line).empty());
    // What is left once the control characters are dropped is blanks alone.
    EXPECT_TRUE(format_message(REPORT_ERROR, "\x06", line).empty());
    EXPECT_TRUE(format_message(REPORT_ERROR, "\x06\t\t\r\t\x07", line).empty());
}

TEST(ReportOutput, AnOverlongMessageIsCutToOneReadableLine)
{
    for (const char c : {'x', '"'}) {
        std::array<char, WRITTEN_LINE_BYTES> line{};
        const std::string_view report = format_message(REPORT_WARNING, std::string(3000, c), line);
        ASSERT_LT(report.size(), WRITTEN_LINE_BYTES);
        EXPECT_TRUE(report.ends_with("\"]\n")) << report;
        const std::string terminated(report);
        double progress = 0.0;
        std::array<char, WRITTEN_LINE_BYTES> message{};
        EXPECT_EQ(parse_report(terminated.c_str(), &progress, message), PLUGIN_MSG_WARNING);
        EXPECT_EQ(std::string_view(message.data()).find_first_not_of(c), std::string_view::npos);
    }
}

TEST(ConsoleText, ColourEscapesAreRemoved)
{
    std::array<char, 64> room{};
    EXPECT_EQ(without_escapes("\x1b[33;41;1mERROR\x1b[0m: Unable", room), "ERROR: Unable");
    EXPECT_EQ(without_escapes("\x1b[1m\rMPC\x1b[0m", room), "\rMPC");
    EXPECT_EQ(without_escapes("a\x1b" "7b", room), "ab");
    EXPECT_EQ(without_escapes("cut \x1b[33", room), "cut ");
    EXPECT_EQ(without_escapes("end \x1b", room), "end ");
    const std::string_view plain = "no escape";
    EXPECT_EQ(without_escapes(plain, room).data(), plain.data());
    // Escapes that end the text, lame's, leave a part of it; one before other text does not.
    const std::string_view panel_line = " 32 [0] \x1b[K\x1b[A\x1b[A";
    EXPECT_EQ(without_escapes(panel_line, room), " 32 [0] ");
    EXPECT_EQ(without_escapes(panel_line, room).data(), panel_line.data());
    EXPECT_EQ(without_escapes("a\x1b[Kb\x1b[K", room), "ab");
    // Cut to the room, whether the text before the first escape fills it or the text after.
    std::array<char, 8> small{};
    EXPECT_EQ(without_escapes("0123456789\x1b[K", small), "01234567");
    EXPECT_EQ(without_escapes("012\x1b[K3456789", small), "01234567");
}

TEST(MessageByWord, FindsTheFirstWordAtTheStartOrAfterTheName)
{
    constexpr MessagePrefixes words(std::array<MessagePrefix, 3>{{
        {"ERROR", RECORD_ERROR},
        {"WARNING", RECORD_WARNING},
        {"*** Got error code", RECORD_WARNING},
    }});
    struct Case {
        std::string_view record;
        RecordKind kind;
        std::string_view message;
    };
    const Case cases[] = {
        {"  ERROR: can't open ", RECORD_ERROR, "ERROR: can't open"},
        {"x.wav: WARNING: skipping", RECORD_WARNING, "x.wav: WARNING: skipping"},
        {"WARNING", RECORD_WARNING, "WARNING"},
        {"*** Got error code 3:FRAME_CRC_MISMATCH", RECORD_WARNING, "*** Got error code 3:FRAME_CRC_MISMATCH"},
        // The earlier word wins, wherever each stands.
        {"WARNING: x.wav: ERROR here", RECORD_WARNING, "WARNING: x.wav: ERROR here"},
        {"x.wav: ERROR: WARNING", RECORD_ERROR, "x.wav: ERROR: WARNING"},
        // Only the first ": " names: a later one, or a colon with no blank, does not.
        {"0:00.0 x: y: WARNING", RECORD_NOTHING, ""},
        {"0:00.0 x: WARNING", RECORD_WARNING, "0:00.0 x: WARNING"},
        {"ERRORS.wav: 42% complete", RECORD_NOTHING, ""},
        {"x.wav: 4% complete, no ERROR", RECORD_NOTHING, ""},
        {"x.wav:WARNING", RECORD_NOTHING, ""},
        {"x.wav: ", RECORD_NOTHING, ""},
        {"", RECORD_NOTHING, ""},
    };
    for (const Case& each : cases) {
        const RecordReading reading = message_by_word(each.record, words);
        EXPECT_EQ(reading.kind, each.kind) << each.record;
        EXPECT_EQ(reading.message, each.message) << each.record;
    }
}

} // namespace
