// SPDX-License-Identifier: MIT
// Cutting plugin output into the one line a poll shows, fed exactly as the
// polls read it.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one poll read, and what it should show.
struct Poll {
    // Pieces of lines as they arrive, so one may stop anywhere; empty for a poll that read
    // nothing.
    std::vector<std::string> reads; // the chunks read during the poll
    bool output_ends = false;       // the plugin's end closes after them
    std::string line;               // the line shown; empty for none
    // Set only in the poll that shows the start of an overlong line; later polls that drop the
    // rest of it expect false.
    bool cut = false;
    // Bytes rather than lines, line endings included: dropping "[P 0.2]\n" counts 8.
    long dropped = 0;
    std::string unfinished; // the unfinished line shown undecoded; empty for none
};

struct ReaderCase {
    const char* what;
    std::vector<Poll> polls;
};

// GoogleTest finds this overload by the argument's type and prints the case by its name.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.what;
}

class LineReaderPolls : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderPolls, ShowsWhatEachPollShouldShow)
{
    // One reader lasts for the whole case, so a half line kept by one poll reaches the next, while
    // each poll fills a fresh PollTake.
    PollLineReader reader;
    int number = 0;
    for (const Poll& poll : GetParam().polls) {
        ++number;
        PollTake take;
        for (const std::string& read : poll.reads)
            take_bytes(&reader, read, &take);
        // Comes after all the reads, because the end of the output completes whatever half line
        // they left.
        if (poll.output_ends)
            take_last_line(&reader, &take);
        // Copied before finish_poll, which gets the reader by pointer and may change what the view
        // refers to.
        const std::string unfinished(unfinished_line(reader));
        const bool show_unfinished = finish_poll(&reader, take);
        EXPECT_EQ(take.have_line ? std::string(take.line.data(), take.length) : "", poll.line) << "poll " << number;
        // Holds without a line too, where the length is 0. A line may contain NUL bytes, so its
        // end is given by the length, not by the first NUL.
        EXPECT_EQ(take.line[take.length], '\0') << "poll " << number;
        EXPECT_EQ(take.cut, poll.cut) << "poll " << number;
        EXPECT_EQ(take.dropped, poll.dropped) << "poll " << number;
        EXPECT_EQ(show_unfinished ? unfinished : "", poll.unfinished) << "poll " << number;
    }
}

// A poll that shows nothing.
Poll quiet(std::vector<std::string> reads)
{
    return Poll{std::move(reads), false, "", false, 0, ""};
}

Poll shows(std::vector<std::string> reads, std::string line, long dropped = 0)
{
    return Poll{std::move(reads), false, std::move(line), false, dropped, ""};
}

// The line expected is the part that was kept, without a line ending; `dropped` counts the rest of
// it and any later lines.
Poll cuts(std::vector<std::string> reads, std::string line, long dropped)
{
    return Poll{std::move(reads), false, std::move(line), true, dropped, ""};
}

// Reads nothing: the half line must come from an earlier poll, and it stays in the reader, so it
// can be shown again.
Poll shows_unfinished(std::string unfinished)
{
    return Poll{{}, false, "", false, 0, std::move(unfinished)};
}

// A poll after which the plugin's output has ended.
Poll ends(std::vector<std::string> reads, std::string line)
{
    return Poll{std::move(reads), true, std::move(line), false, 0, ""};
}

// Must stay above READER_CASES, which copies it while being initialized: within one file, such
// objects are initialized in order of definition.
const std::string LONGEST(LINE_LIMIT, 'a');

const ReaderCase READER_CASES[] = {
    {"one line with the terminal's CR LF", {shows({"[P 0.5]\r\n"}, "[P 0.5]\r\n")}},
    {"a line read in pieces within one poll", {shows({"[P 0", ".5]", "\n"}, "[P 0.5]\n")}},
    {"a half line is kept for the next poll", {quiet({"[P 0."}), shows({"5]\n"}, "[P 0.5]\n")}},
    {"a half line that waits a whole poll is shown, then taken when it ends",
     {quiet({"[P 0."}), shows_unfinished("[P 0."), shows_unfinished("[P 0."), shows({"5]\n"}, "[P 0.5]\n")}},
    {"later lines are dropped and counted, a trailing half line kept",
     {shows({"[P 0.1]\n[P 0.2]\n[P 0."}, "[P 0.1]\n", 8), shows({"3]\n"}, "[P 0.3]\n")}},
    {"a completed half line is the poll's line, the rest is dropped",
     {quiet({"[P 0."}), shows({"1]\n[P 0.2]\n"}, "[P 0.1]\n", 8)}},
    {"the longest line and CR LF are one line",
     {shows({LONGEST + "\r\n"}, LONGEST + "\r\n"), shows({"[P 1]\r\n"}, "[P 1]\r\n")}},
    {"one character more is cut, its rest dropped up to its newline",
     {cuts({LONGEST + "bb\r\n[P 1]\r\n"}, LONGEST, 4 + 7)}},
    {"a CR at the limit that ends no line is cut off too", {cuts({LONGEST + "\rb\n"}, LONGEST, 3)}},
    {"the rest of a cut line is dropped in later polls too",
     {cuts({LONGEST + std::string(500, 'b')}, LONGEST, 500),
      shows({std::string(100, 'b') + "\n[P 1]\n"}, "[P 1]\n", 101)}},
    {"the end of the output completes the last line", {ends({"[P 0.7"}, "[P 0.7")}},
    {"the end of the output leaves nothing once all is taken", {shows({"[P 0.7]\n"}, "[P 0.7]\n"), ends({}, "")}},
    {"an empty line is a line", {shows({"\r\n[P 1]\r\n"}, "\r\n", 7)}},
    {"NUL bytes stay in the line", {shows({std::string("[P\0 1]\n", 7)}, std::string("[P\0 1]\n", 7))}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineReaderPolls, testing::ValuesIn(READER_CASES));

// Every byte of a burst is shown, dropped or kept, wherever the reads cut it:
// a poll never starts inside a line.
TEST(LineReaderBurst, EveryByteIsCountedWhereverTheReadsCutIt)
{
    std::string burst;
    while (burst.size() < 5000)
        burst += "[P 0.000074]\r\n";
    burst += "[P 0.5";
    // With 14 bytes a line, 1023 falls one byte into the 74th line, 4095 seven bytes into a line,
    // and the last split inside the trailing half line.
    for (const size_t split : {size_t{1}, size_t{1023}, size_t{4095}, burst.size() - 3}) {
        PollLineReader reader;
        long counted = 0;
        std::vector<std::string> shown;
        for (const std::string_view part : {std::string_view(burst).substr(0, split), std::string_view(burst).substr(split)}) {
            PollTake take;
            take_bytes(&reader, part, &take);
            [[maybe_unused]] const bool unfinished = finish_poll(&reader, take);
            counted += take.dropped + static_cast<long>(take.length);
            if (take.have_line)
                shown.emplace_back(take.line.data(), take.length);
        }
        // Added once, after the last poll: bytes kept between the polls come out in the second
        // take and would count twice. Split at 1023, the sum is 14 + 1008, then 14 + 3976, then 6
        // kept: 5018.
        counted += static_cast<long>(reader.length);
        EXPECT_EQ(counted, static_cast<long>(burst.size())) << "split at " << split;
        // A poll that started inside a line would show only its tail, which differs from the full
        // text.
        for (const std::string& line : shown)
            EXPECT_EQ(line, "[P 0.000074]\r\n") << "split at " << split;
    }
}

} // namespace
