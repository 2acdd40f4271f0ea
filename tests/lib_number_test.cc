// SPDX-License-Identifier: MIT
// The report reader's number against the C library's own: sscanf "%lf" in
// the C locale, which this test program never leaves.
#include "number.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Compares read_number with sscanf on one text; returns a description of
// the difference, or an empty string.
std::string difference(const std::string& text)
{
    // Both start at the same value, so when both readers refuse a text the bits still match, and a
    // reader that refuses but stores something shows up as a difference.
    double ours = -7.0;
    double theirs = -7.0;
    const bool ours_read = read_number(text, &ours) == 0;
    const bool theirs_read = std::sscanf(text.c_str(), "%lf", &theirs) == 1;
    // Comparing bits tells -0.0 from 0.0, which == would not. NaNs need only agree in sign, as
    // their other bits may differ.
    const bool same = ours_read == theirs_read &&
                      (std::bit_cast<uint64_t>(ours) == std::bit_cast<uint64_t>(theirs) ||
                       (std::isnan(ours) && std::isnan(theirs) && std::signbit(ours) == std::signbit(theirs)));
    if (same)
        return {};
    char shown[160];
    std::snprintf(shown, sizeof shown, "\"%s\": ours %d %a, sscanf %d %a", text.c_str(), ours_read, ours,
                  theirs_read, theirs);
    return shown;
}

void expect_same(const std::string& text)
{
    const std::string found = difference(text);
    EXPECT_TRUE(found.empty()) << found;
}

TEST(ReportNumber, EdgesReadAsSscanfReadsThem)
{
    // No results are listed, since sscanf gives the expected answer for each text. Some sit at
    // rounding limits: the smallest double is about 4.94e-324, so 2e-324, below half of it, rounds
    // to zero, while 2.5e-324 rounds up to it.
    const char* const texts[] = {
        "0.5", "0.420000", "  \t\n\v\f\r0.25", "+1", "-0", "-0.0", "1.", ".5", "00.5", "1e", "1e+", "1e-",
        "1e5e", "1E5", "1.5e-3x", "1.2.3", ".", "-.", "+", "-", "-x", "", " ", "e5", ".e5", "0.e5", "0x",
        "0X", "0x.", "0x.p1", "0xp", "0x1p", "0x1P-1074", "0X1.8P1", "0x1e+5", "0x.8", "-0x.", "00x1",
        "inf", "INF", "-Inf", "infinity", "INFINITY", "infin", "infix", "info", "in", "nan", "NaN", "-nan",
        "nan(12)", "na", "1e400", "-1e400", "2e-324", "1e-400", "2.5e-324", "4.9406564584124654e-324",
        "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623159e308", "0x1p-2000",
        "0x1p99999", "0x0p99999", "0e999999999999", "0.000000000000000000000000000001e330",
        "100000000000000000000000000000000000000e-330", "1e99999999999999999999999", "0.5]", "0.5 \"a\"]",
        "1,5", "\xa0" "1", "12345678901234567890123456789012345678901234567890",
        "0.1000000000000000055511151231257827021181583404541015625",
        "0.10000000000000000555111512312578270211815834045410156250000000000001",
    };
    for (const char* text : texts)
        expect_same(text);
}

// A report's number is a few bytes; one of 4 KB or more is refused.
TEST(ReportNumber, LongNumbersUpTo4KBReadAsSscanfReadsThem)
{
    // The 4000 zeros and the exponent 4001 cancel out to the value 5, in a text of 4008 bytes,
    // just under the limit.
    expect_same("0." + std::string(4000, '0') + "5e4001");
    double value = -7.0;
    // This text has 4099 bytes. It is checked directly because sscanf would accept it, and the
    // refusal must leave value untouched.
    EXPECT_EQ(read_number("0." + std::string(4096, '0') + "5", &value), -1);
    EXPECT_EQ(value, -7.0);
}

TEST(ReportNumber, PrintedDoublesReadAsSscanfReadsThem)
{
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261224);
    const char* const formats[] = {"%f", "%.17g", "%g", "%e", "%a", "%.3f", "%.25e"};
    int differences = 0;
    for (int i = 0; i < 60000 && differences < 10; ++i) {
        // Even rounds take any 64 bits as a double, which reaches huge, subnormal, infinite and
        // NaN values; odd rounds stay between 0 and 1.
        const double value = i % 2 == 0 ? std::bit_cast<double>(random())
                                        : std::uniform_real_distribution<double>(0.0, 1.0)(random);
        for (const char* format : formats) {
            // The longest text is a huge double under %f: a sign, 309 digits, the point and 6
            // decimals, 317 characters in all, so nothing is cut.
            std::array<char, 512> text{};
            std::snprintf(text.data(), text.size(), format, value);
            const std::string found = difference(text.data());
            // One value can differ in several formats, so the limit of ten messages is checked
            // here as well as in the outer loop.
            if (!found.empty() && differences++ < 10)
                ADD_FAILURE() << found;
        }
    }
}

TEST(ReportNumber, RandomTextsReadAsSscanfReadsThem)
{
    // Every character that can begin, continue or end a number, and some
    // that cannot.
    constexpr std::string_view ALPHABET = "0123456789000111.....eEeExXpPpP+-+-iInNfFaAtTyY \t]\"q";
    std::mt19937_64 random(1224);
    int differences = 0;
    for (int i = 0; i < 400000 && differences < 10; ++i) {
        // Lengths run from 1 to 14, and the spaces are all overwritten below.
        std::string text(1 + random() % 14, ' ');
        for (char& c : text)
            c = ALPHABET[random() % ALPHABET.size()];
        const std::string found = difference(text);
        if (!found.empty() && differences++ < 10)
            ADD_FAILURE() << found;
    }
}

} // namespace
