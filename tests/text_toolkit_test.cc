// SPDX-License-Identifier: MIT
// The text toolkit the parsers, the library's reader and the tester share:
// its searches find what std::string_view::find finds, however often the
// needle's bytes stand in the text; blanks are trimmed whatever their
// number; numbers are read in either decimal mark; escapes are measured;
// records alike but for their digits are told apart from all others.
#include "alike_but_digits.h"
#include "escapes.h"
#include "number.h"
#include "terminal_text.h"
#include "text_part.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <string_view>

namespace {

TEST(TextSearch, FindsWhatFindFindsWhateverTheTextHolds)
{
    // Texts made of the needle's own bytes make the quick searches hand on
    // to the slower ones, at every length around the number of tries.
    std::mt19937 random(22);
    const std::string_view needles[] = {"% complete", "%)|", "kbps", "]",  "ab",
                                        "aab",        "% done", " kbps", " b ", "   "};
    for (const std::string_view needle : needles) {
        const std::string bytes = std::string(needle) + "x";
        for (int round = 0; round < 400; ++round) {
            std::string text(random() % 200, ' ');
            for (char& c : text)
                c = bytes[random() % bytes.size()];
            const size_t from = text.empty() ? 0 : random() % text.size();
            EXPECT_EQ(find_text(text, needle, from), std::string_view(text).find(needle, from))
                << '"' << text << "\" from " << from << " for " << needle;
        }
        // A record of the needle's first or last byte, the needle at its end.
        for (const char fill : {needle.front(), needle.back()}) {
            const std::string text = std::string(4096, fill) + std::string(needle);
            EXPECT_EQ(find_text(text, needle), text.find(needle)) << needle << " after " << fill;
        }
    }
    EXPECT_EQ(find_text("abc", "", 2), 2u);
    EXPECT_EQ(find_text("abc", "c", 4), std::string_view::npos);
    EXPECT_EQ(find_text("ab", "abc"), std::string_view::npos);
}

TEST(TextSearch, FindsEveryByteWhereMemchrDoes)
{
    // Every byte value, at every place of texts on either side of the
    // length where the search by words hands on to memchr.
    std::string all(256, '\0');
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<char>(255 - i);
    for (size_t size = 0; size <= 80; ++size) {
        for (size_t start = 0; start + size <= all.size(); start += 7) {
            const char* text = all.data() + start;
            for (int byte = 0; byte < 256; ++byte) {
                const char c = static_cast<char>(byte);
                EXPECT_EQ(find_byte(text, size, c), memchr(text, c, size)) << size << " bytes from " << start << ", "
                                                                           << byte;
            }
        }
    }
}

TEST(TextBlanks, AreTrimmedWhateverTheirNumber)
{
    for (size_t blanks = 0; blanks < 40; ++blanks) {
        const std::string padding(blanks, blanks % 3 == 0 ? '\t' : ' ');
        EXPECT_EQ(trim_blanks(padding + "a b" + padding), "a b") << blanks;
        EXPECT_EQ(skip_blanks(padding + "a "), "a ") << blanks;
        EXPECT_EQ(trim_blanks(padding), "") << blanks;
    }
    EXPECT_EQ(trim_blanks("        \t        x"), "x");
    EXPECT_EQ(text_part("abc", 1, 1), "b");
    EXPECT_EQ(text_part("abc", 4), "");
}

TEST(TextNumbers, EncoderFiguresInEitherDecimalMark)
{
    struct NumberCase {
        std::string_view text;
        DecimalMarks marks;
        size_t used;
        double value;
    };
    const NumberCase cases[] = {
        {"19.0%", DECIMAL_POINT, 4, 19.0},
        {"4,8%", DECIMAL_POINT, 1, 4.0},
        {"4,8%", DECIMAL_POINT_OR_COMMA, 3, 4.8},
        {"45.5 kbps", DECIMAL_POINT_OR_COMMA, 4, 45.5},
        {"7.", DECIMAL_POINT, 1, 7.0},
        {".5", DECIMAL_POINT, 0, 0.0},
        {"-3", DECIMAL_POINT, 0, 0.0},
        {"123456789012345678", DECIMAL_POINT, 18, 123456789012345678.0},
        {"1234567890123456789", DECIMAL_POINT, 0, 0.0},
    };
    for (const NumberCase& c : cases) {
        NumberSyntax syntax = ENCODER_FIGURE;
        syntax.marks = c.marks;
        double value = -1.0;
        EXPECT_EQ(read_number(c.text, syntax, &value), c.used) << c.text;
        EXPECT_EQ(value, c.used == 0 ? -1.0 : c.value) << c.text;
    }
}

TEST(TextNumbers, WholeArgumentsAsStrtolReadsThem)
{
    const std::pair<std::string_view, double> cases[] = {
        {" +12 frames", 12.0}, {"-5", -5.0}, {"9188", 9188.0}, {"1e3", 1.0}, {"0x10", 0.0},
        {"99999999999999999999", 99999999999999999999.0},
    };
    for (const auto& [text, expected] : cases) {
        double value = 0.0;
        EXPECT_GT(read_number(text, WHOLE_ARGUMENT, &value), 0u) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    double value = 0.0;
    EXPECT_EQ(read_number("frames", WHOLE_ARGUMENT, &value), 0u);
    EXPECT_EQ(read_number(" -", WHOLE_ARGUMENT, &value), 0u);
}

TEST(TextEscapes, AreMeasuredToTheirEnd)
{
    const std::pair<std::string_view, size_t> cases[] = {
        {"\x1b[33;41;1mERROR", 10}, {"\x1b[K", 3}, {"\x1b" "7x", 2}, {"\x1b", 1}, {"\x1b[33", 4},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(escape_length(text), length) << text.substr(1);
}

// Only strict UTF-8 counts as a character: what is none is shown or passed
// on as bytes, never as a character a strict reader refuses.
TEST(TextUtf8, StrictCharactersOnly)
{
    const std::pair<std::string_view, size_t> cases[] = {
        {"\xc3\xa9", 2},         {"\xe2\x82\xac", 3},  {"\xf0\x9f\x8e\xb5", 4}, {"\xed\x9f\xbf", 3},
        {"\xed\xa0\x80", 0},     {"\xed\xbf\xbf", 0},  {"\xc3", 0},             {"\xc0\xaf", 0},
        {"\xe0\x82\x9b", 0},     {"\xf4\x90\x80\x80", 0}, {"\xe9t\xe9", 0},        {"\xa9", 0},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(utf8_length(text), length) << testing::PrintToString(std::string(text));
}

struct BytePair {
    char a;
    char b;
    std::string_view spinner;
    bool alike;
};

constexpr std::string_view SPINNER = "|/-\\";

// Pairs next to the digits' edges ('/' before '0', ':' after '9'), a byte
// with a digit's low nibble but not its high one, and bytes past ASCII; a
// spinner's characters, alike to one another with it named, but neither to
// a digit nor to any other byte, and without it bytes as any other.
constexpr BytePair BYTE_PAIRS[] = {
    {'3', '7', "", true},          {'0', '9', "", true},        {'5', '5', "", true},
    {'%', '%', "", true},          {'\xb5', '\xb5', "", true},  {'a', 'b', "", false},
    {'7', ':', "", false},         {'/', '0', "", false},       {'5', 'x', "", false},
    {'\xb5', '\xb9', "", false},   {'\xb5', '5', "", false},    {'\x35', '\x75', "", false},
    {' ', '0', "", false},         {'\0', '0', "", false},      {'|', '/', "", false},
    {'|', '/', SPINNER, true},     {'-', '\\', SPINNER, true},  {'3', '7', SPINNER, true},
    {'|', '1', SPINNER, false},    {'/', 'x', SPINNER, false},  {'-', '+', SPINNER, false},
};

// Every byte of records of every length, up to two vector strides.
TEST(TextAlike, TellsRecordsAlikeButForDigitsApartAtEveryByteOfEveryLength)
{
    const std::string pattern = "\t[ 19.0%] [ 0m01s remaining] | Encoding frame: 3/1149 (0%) |\xe2\x96\x88";
    for (size_t size = 1; size <= pattern.size(); ++size) {
        for (size_t at = 0; at < size; ++at) {
            for (const BytePair& pair : BYTE_PAIRS) {
                std::string a = pattern.substr(0, size);
                std::string b = a;
                a[at] = pair.a;
                b[at] = pair.b;
                const std::string where = std::to_string(size) + " bytes, at " + std::to_string(at) + ": " +
                                          std::to_string(pair.a) + " and " + std::to_string(pair.b);
                EXPECT_EQ(alike_but_digits(a, b, pair.spinner), pair.alike) << where;
                // A record shorter than a word, at the start of a longer text.
                if (size < WORD_BYTES) {
                    const std::string text = a + "\r[ 1234]";
                    EXPECT_EQ(starts_alike(text.data(), short_record(b), pair.spinner), pair.alike) << where;
                }
                // Digits that differ elsewhere change nothing.
                a[0] = '1';
                b[0] = '8';
                if (at != 0) {
                    EXPECT_EQ(alike_but_digits(a, b, pair.spinner), pair.alike) << where;
                }
            }
        }
    }
    EXPECT_FALSE(alike_but_digits("[ 100]", "[ 1000]"));
    EXPECT_TRUE(alike_but_digits("", ""));
}

} // namespace
