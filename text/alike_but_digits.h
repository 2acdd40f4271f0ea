// SPDX-License-Identifier: MIT
// Records alike but for their digits, as a run of an encoder's progress
// records is: "[ 100]" and "[ 200]", not "[ 100]" and "[ 10%]"; and, where
// an encoder turns a spinner in them, but for its characters: oggenc's
// "[ 19.0%] ... |" and "[ 19.2%] ... /".
#pragma once

#include "byte_words.h"
#include "number.h"

#include <string.h>

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace alike_detail {

// Records are compared with no branch for each byte: long records without
// a spinner in strides that the compiler turns into vector instructions,
// the rest a word at a time, as the records most encoders write (twolame's
// are 28 bytes) are too short for those.
constexpr size_t VECTOR_STRIDE = 32;

// 1 when `a` and `b` differ other than as two digits.
[[nodiscard]] constexpr unsigned char unlike(char a, char b)
{
    const int both_digits = static_cast<int>(is_decimal_digit(a)) & static_cast<int>(is_decimal_digit(b));
    return static_cast<unsigned char>(static_cast<int>(a != b) & (both_digits ^ 1));
}

// True when `c` is one of `turning`, compared one by one: a spinner has a
// few characters, fewer than a call of the C library's search would cost.
[[nodiscard]] constexpr bool is_turning(char c, std::string_view turning)
{
    bool found = false;
    for (const char each : turning)
        found |= c == each;
    return found;
}

// True when `a` and `b` differ other than as two digits or two of `turning`.
[[nodiscard]] constexpr bool unlike_but_turning(char a, char b, std::string_view turning)
{
    return unlike(a, b) != 0 && !(is_turning(a, turning) && is_turning(b, turning));
}

// True when the strides at `a` and `b` differ somewhere other than as two digits.
[[nodiscard]] inline bool stride_unlike(const char* a, const char* b)
{
    unsigned char differ = 0;
    for (size_t i = 0; i < VECTOR_STRIDE; ++i)
        differ |= unlike(a[i], b[i]);
    return differ != 0;
}

constexpr uint64_t HIGH_NIBBLES = EACH_BYTE * 0xf0;
constexpr uint64_t LOW_NIBBLES = EACH_BYTE * 0x0f;
constexpr uint64_t DIGIT_HIGH_NIBBLE = EACH_BYTE * '0';
// A low nibble above 9 carries into bit 4 when 6 is added to it.
constexpr uint64_t PAST_NINE = EACH_BYTE * 6;
constexpr uint64_t NIBBLE_CARRY = EACH_BYTE * 0x10;
constexpr int CARRY_TO_HIGH_BIT = 3;

// The high bit of each byte of `word` that is no decimal digit.
[[nodiscard]] constexpr uint64_t non_digit_bytes(uint64_t word)
{
    const uint64_t other_high_nibble = nonzero_bytes((word & HIGH_NIBBLES) ^ DIGIT_HIGH_NIBBLE);
    const uint64_t over_nine = (((word & LOW_NIBBLES) + PAST_NINE) & NIBBLE_CARRY) << CARRY_TO_HIGH_BIT;
    return other_high_nibble | over_nine;
}

// True when the words `a` and `b` differ somewhere other than as two digits
// or two of `turning`.
[[nodiscard]] constexpr bool words_unlike(uint64_t a, uint64_t b, std::string_view turning)
{
    const uint64_t unlike_digits = nonzero_bytes(a ^ b) & (non_digit_bytes(a) | non_digit_bytes(b));
    if (unlike_digits == 0 || turning.empty())
        return unlike_digits != 0;
    // Only the bytes that differ so are looked at for a spinner: where it
    // turned, one. Each is marked by its high bit, whose place rounded down
    // to a multiple of eight is the byte's shift in the word.
    for (uint64_t left = unlike_digits; left != 0; left &= left - 1) {
        const int shift = std::countr_zero(left) & ~(CHAR_BIT - 1);
        if (!is_turning(static_cast<char>(a >> shift), turning) || !is_turning(static_cast<char>(b >> shift), turning))
            return true;
    }
    return false;
}

} // namespace alike_detail

// True when `a` and `b` are alike but for their digits and the characters
// of `turning`: of one length, and each byte the same, a digit in both, or
// one of `turning` in both. Compared from the end, where a status line's
// spinner turns. Inline, as it runs for each record of a run: a call for
// each of TooLAME's 6-byte records costs more than the comparison.
[[nodiscard]] inline bool alike_but_digits(std::string_view a, std::string_view b, std::string_view turning = {})
{
    using namespace alike_detail;
    if (a.size() != b.size())
        return false;
    size_t end = a.size();
    for (; turning.empty() && end >= VECTOR_STRIDE; end -= VECTOR_STRIDE) {
        if (stride_unlike(a.data() + end - VECTOR_STRIDE, b.data() + end - VECTOR_STRIDE))
            return false;
    }
    for (; end >= WORD_BYTES; end -= WORD_BYTES) {
        const uint64_t a_word = load_word(a.data() + end - WORD_BYTES);
        const uint64_t b_word = load_word(b.data() + end - WORD_BYTES);
        // Most words of a run's records are the same bytes: only a figure changes.
        if (a_word != b_word && words_unlike(a_word, b_word, turning))
            return false;
    }
    if (end == 0)
        return true;
    // The bytes left at the start: in a word that overlaps bytes already
    // compared, or one by one in a record shorter than a word (TooLAME's).
    if (a.size() >= WORD_BYTES)
        return !words_unlike(load_word(a.data()), load_word(b.data()), turning);
    for (; end > 0; --end) {
        if (unlike_but_turning(a[end - 1], b[end - 1], turning))
            return false;
    }
    return true;
}

// A record shorter than a word, as a word whose other bytes are zero, and
// the mask of its bytes: compared in one step with the start of a text at
// least a word long, where a comparison byte by byte of TooLAME's 6-byte
// records would cost more than the rest of their reading.
struct ShortRecord {
    uint64_t word = 0;
    uint64_t mask = 0;
};

// `record`, fewer than WORD_BYTES bytes, as a ShortRecord.
[[nodiscard]] inline ShortRecord short_record(std::string_view record)
{
    ShortRecord short_one;
    memcpy(&short_one.word, record.data(), record.size());
    memset(&short_one.mask, 0xff, record.size());
    return short_one;
}

// True when the first bytes of `text`, which holds at least WORD_BYTES, are
// alike to `record` but for their digits and the characters of `turning`.
[[nodiscard]] inline bool starts_alike(const char* text, const ShortRecord& record, std::string_view turning = {})
{
    return !alike_detail::words_unlike(load_word(text) & record.mask, record.word, turning);
}
