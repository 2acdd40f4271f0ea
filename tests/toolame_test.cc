// SPDX-License-Identifier: MIT
// The TooLAME plugin's parsers, fed the counters, banner and end-of-run text
// that TooLAME 0.2l prints, and the command lines a host may give it.
#include "toolame.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;

constexpr int32_t UNTOUCHED = 4242;
constexpr int32_t INT32_LIMIT_HIGH = std::numeric_limits<int32_t>::max();
constexpr int32_t INT32_LIMIT_LOW = std::numeric_limits<int32_t>::min();

struct ChunkCase {
    const char* what;
    std::string_view chunk; // may hold NUL bytes: the text ends at the first
    int bytes_read;         // what the read returned; 0 means chunk.size()
    int result;
    int32_t count;
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.what;
}

const ChunkCase CHUNK_CASES[] = {
    {"a chunk that begins with a counter", "[ 100]\r[ 110]\r[ 120]\r"sv, 0, 0, 100},
    {"16 bytes read", "[ 100]\r[ 110]\r[ "sv, 0, -1, UNTOUCHED},
    {"17 bytes read", "[ 100]\r[ 110]\r[ 1"sv, 0, 0, 100},
    {"17 bytes read, text ending at a NUL", "[ 100]\0\r[ 110]\r[ 1"sv, 0, 0, 100},
    {"NUL as the first byte", "\0[ 100]\r[ 110]\r[ 120]\r"sv, 0, -1, UNTOUCHED},
    {"a chunk that starts inside a counter", "910]\r[ 920]\r[ 930]\r"sv, 0, 0, 920},
    {"a chunk that starts on a counter's last digit", "0]\r[2380]\r[2390]\r"sv, 0, 0, 2380},
    {"a banner line in brackets, a word that starts with a letter",
     "[De-emph:Off\tCopyright:No\tOriginal:No\tCRC:Off]\r\n"sv, 0, -1, UNTOUCHED},
    {"banner text without a bracket", "Parsing Wave File Header\r\n>>> Input Wave File is Stereo\r\n"sv, 0, -1,
     UNTOUCHED},
    {"the end of the run", "Hit end of audio data\r\nAvg slots/frame = 626.939\r\n"sv, 0, -1, UNTOUCHED},
    {"no bracket and a digit as the first byte", "12345 frames so far\r\n"sv, 0, 0, 2345},
    {"no bracket, white space after the first byte", "5 42 frames so far\r\n"sv, 0, 0, 42},
    {"only white space after the bracket", "[                \r\n"sv, 0, -1, UNTOUCHED},
    {"a negative count", "[ -20]\r[ -10]\r[   0]\r"sv, 0, 0, -20},
    {"a count with a plus sign", "[+30]\r[  40]\r[  50]\r"sv, 0, 0, 30},
    {"a sign without digits", "[ -]\r[  40]\r[  50]\r"sv, 0, -1, UNTOUCHED},
    {"a count above 32 bits", "[99999999999]\r[  10]\r"sv, 0, 0, INT32_LIMIT_HIGH},
    {"a count below 32 bits", "[-99999999999]\r[  10]\r"sv, 0, 0, INT32_LIMIT_LOW},
};

class ToolameChunk : public testing::TestWithParam<ChunkCase> {};

TEST_P(ToolameChunk, GivesTheCountAfterTheFirstBracket)
{
    const ChunkCase& c = GetParam();
    // As read_chunk gives it: the text up to the first NUL.
    const std::string_view text = c.chunk.substr(0, c.chunk.find('\0'));
    const int bytes_read = c.bytes_read != 0 ? c.bytes_read : static_cast<int>(c.chunk.size());
    int32_t count = UNTOUCHED;
    EXPECT_EQ(parse_toolame_chunk(text, bytes_read, &count), c.result);
    EXPECT_EQ(count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolameChunk, testing::ValuesIn(CHUNK_CASES));

TEST(ToolameFraction, ReportsOnlyCountsFromZeroToTheTotal)
{
    struct FractionCase {
        int32_t count;
        int32_t total;
        int result;
        double fraction;
    };
    constexpr double UNSET = -7.0;
    constexpr std::array<FractionCase, 8> cases = {{
        {100, 400, 0, 0.25},
        {0, 400, 0, 0.0},
        {400, 400, 0, 1.0},
        {INT32_LIMIT_HIGH, INT32_LIMIT_HIGH, 0, 1.0},
        {401, 400, -1, UNSET},
        {-1, 400, -1, UNSET},
        {INT32_LIMIT_LOW, 400, -1, UNSET},
        {0, 0, -1, UNSET},
    }};
    for (const FractionCase& c : cases) {
        double fraction = UNSET;
        EXPECT_EQ(toolame_fraction(c.count, c.total, &fraction), c.result) << c.count << " of " << c.total;
        EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.count << " of " << c.total;
    }
}

constexpr std::string_view USAGE =
    "usage: Vantrel_plugin-toolame ANY TOTAL_FRAMES, where TOTAL_FRAMES is the samples per channel "
    "divided by 1152, rounded up";

struct TotalCase {
    const char* what;
    const char* argument; // nullptr: the command line has no second argument
    int result;
    int32_t total;
    const char* problem; // the error report's message before "; usage: ...", escaped
};

void PrintTo(const TotalCase& c, std::ostream* out)
{
    *out << c.what;
}

const TotalCase TOTAL_CASES[] = {
    {"a plain total", "9188", TOTAL_VALID, 9188, ""},
    {"white space and a plus sign", " +400", TOTAL_VALID, 400, ""},
    {"digits followed by text, read as %d reads them", "400frames", TOTAL_VALID, 400, ""},
    {"a total above 32 bits", "99999999999", TOTAL_VALID, INT32_LIMIT_HIGH, ""},
    {"no second argument", nullptr, TOTAL_MISSING, 0, "no total frame count given"},
    {"an empty argument", "", TOTAL_NOT_A_NUMBER, 0, "total frame count \\\"\\\" is not a number"},
    {"letters", "abc", TOTAL_NOT_A_NUMBER, 0, "total frame count \\\"abc\\\" is not a number"},
    {"a sign alone", "-", TOTAL_NOT_A_NUMBER, 0, "total frame count \\\"-\\\" is not a number"},
    {"zero", "0", TOTAL_NOT_POSITIVE, 0, "total frame count \\\"0\\\" is not above 0"},
    {"a negative total", "-5", TOTAL_NOT_POSITIVE, 0, "total frame count \\\"-5\\\" is not above 0"},
    {"quote, bracket and backslash", "a\"b]c\\d", TOTAL_NOT_A_NUMBER, 0,
     "total frame count \\\"a\\\"b\\]c\\\\d\\\" is not a number"},
    {"control characters", "x\ty\n", TOTAL_NOT_A_NUMBER, 0, "total frame count \\\"x?y?\\\" is not a number"},
    {"a long argument, cut", "frames-frames-frames-frames-frames-frames-frames-frames-frames", TOTAL_NOT_A_NUMBER,
     0, "total frame count \\\"frames-frames-frames-frames-frames-frames-frames\\\" is not a number"},
};

class ToolameTotal : public testing::TestWithParam<TotalCase> {};

TEST_P(ToolameTotal, IsReadOrNamedInOneErrorReport)
{
    const TotalCase& c = GetParam();
    int32_t total = 0;
    const int result = parse_toolame_total(c.argument, &total);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(total, c.total);
    if (result == TOTAL_VALID)
        return;
    std::array<char, TOTAL_ERROR_REPORT_BYTES> report{};
    report.fill('x');
    format_total_error(result, c.argument, report);
    EXPECT_EQ(std::string(report.data()), "[E \"" + std::string(c.problem) + "; " + std::string(USAGE) + "\"]\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolameTotal, testing::ValuesIn(TOTAL_CASES));

TEST(ToolameTotal, ErrorReportCutToASmallBufferStaysAReportLine)
{
    std::array<char, 16> exact{};
    format_total_error(TOTAL_MISSING, nullptr, exact);
    EXPECT_STREQ(exact.data(), "[E \"no total\"]\n");
    // The cut falls on the escaped quote: no lone backslash is left to
    // swallow the closing quote.
    std::array<char, 27> on_escape{};
    format_total_error(TOTAL_NOT_A_NUMBER, "x", on_escape);
    EXPECT_STREQ(on_escape.data(), "[E \"total frame count \"]\n");
}

} // namespace
