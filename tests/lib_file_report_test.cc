// SPDX-License-Identifier: MIT
// Several input files as a host meets them through the library: the numbers
// of a file report, the count of inputs on an encoder's command line for a
// row's {inputs}, and the file a run's encoder works on.
#include "lib_run_follow.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Three parts of the library are put to work here. Table rows give single report lines to the
// parser, and others give whole encoder commands to a plugin row, which is made, then filled, then
// read back as the argument list a host would start. The last test starts real shell processes and
// drains their reports until the run ends, asking for the current file after each file report. In
// the rows of this first table, place and count are compared only when result is 0, so the zeros
// of refused lines stand for nothing.
struct FileNumbersCase {
    const char* line;
    int result;
    long place;
    long count;
};

TEST(FileReport, GivesItsPlaceAndCount)
{
    // Text around the brackets and a missing closing bracket are accepted, but the opening bracket
    // and the quoted name are required. A place must be at least 1 and no larger than the count,
    // as 4 of 3 is refused; a count of 0 sets no such upper limit, so 1 of 0 passes.
    const FileNumbersCase cases[] = {
        {"[F 2 3 \"b.wav\"]\n", 0, 2, 3},   {"x [F 1 0 \"-\"] y", 0, 1, 0},    {"[F 12 12 \"l.wav\"", 0, 12, 12},
        {"[F 0 3 \"a.wav\"]", -1, 0, 0},    {"[F 4 3 \"a.wav\"]", -1, 0, 0},    {"[F 2 3]", -1, 0, 0},
        {"[P 0.5]", -1, 0, 0},              {"[E \"2 3\"]", -1, 0, 0},          {"F 2 3 \"a.wav\"", -1, 0, 0},
    };
    for (const FileNumbersCase& c : cases) {
        SCOPED_TRACE(c.line);
        // No row expects -7, so a call that returns 0 without storing its numbers fails the
        // comparison. Setting both afresh for each row keeps an earlier row's numbers from passing
        // for this one's.
        long place = -7;
        long count = -7;
        errno = 0;
        ASSERT_EQ(vantrel_read_file_report(c.line, std::strlen(c.line), &place, &count), c.result);
        if (c.result == 0) {
            EXPECT_EQ(place, c.place);
            EXPECT_EQ(count, c.count);
        } else {
            EXPECT_EQ(errno, EINVAL);
        }
    }
    long place = 0;
    // The line is well formed and exactly 11 bytes long, so the null count alone must cause the
    // refusal.
    EXPECT_EQ(vantrel_read_file_report("[F 1 1 \"a\"]", 11, &place, nullptr), -1);
    EXPECT_EQ(vantrel_read_file_report(nullptr, 4, &place, &place), -1);
}

struct InputsCase {
    std::vector<const char*> encoder; // without the NULL
    const char* inputs;               // what {inputs} becomes
};

// GoogleTest finds this overload through the namespace of InputsCase and prints the encoder's
// words beside a failing row; without it the parameter would be shown as raw bytes.
void PrintTo(const InputsCase& c, std::ostream* out)
{
    for (const char* word : c.encoder)
        *out << word << ' ';
}

// Counting depends on knowing which options take the next word as their value. In the row with -T,
// --tag and --picture, three option and value pairs drop out and a.wav alone is left, giving 1. A
// value joined to its option, as in -oout.flac, takes no further word, while the bundle -fo does.
// A lone dash counts as an input, and after a double dash even -odd.wav does.
const InputsCase INPUTS_CASES[] = {
    {{"flac", "a.wav", "b.wav", "c.wav"}, "3"},
    {{"/usr/bin/flac", "-8", "-f", "a.wav"}, "1"},
    {{"flac", "-o", "out.flac", "a.wav"}, "1"},
    {{"flac", "-oout.flac", "a.wav"}, "1"},
    {{"flac", "-fo", "out.flac", "a.wav"}, "1"},
    {{"flac", "--output-name", "out.flac", "a.wav", "b.wav"}, "2"},
    {{"flac", "--output-name=out.flac", "a.wav"}, "1"},
    {{"flac", "-T", "ARTIST=x", "--tag", "TITLE=y", "--picture", "cover.jpg", "a.wav"}, "1"},
    {{"flac", "--replay-gain", "a.wav", "b.wav"}, "2"},
    {{"flac", "-"}, "1"},
    {{"flac", "--", "-odd.wav", "b.wav"}, "2"},
    {{"flac", "-o"}, "0"},
    {{"oggenc", "-q", "5", "-o", "x.ogg", "a.wav"}, "1"},
    {{"oggenc", "-c", "ARTIST=x", "--resample", "22050", "a.wav", "b.wav"}, "2"},
    {{"oggenc", "-q5", "a.wav", "b.wav", "c.wav"}, "3"},
    {{"wavpack", "-hh", "-x4", "a.wav", "b.wav", "-o", "out/"}, "2"},
    {{"wavpack", "-w", "Artist=x", "a.wav"}, "1"},
    // An encoder the library knows no options of: the count is unknown.
    {{"my-encoder", "a.wav", "b.wav"}, "0"},
};

class Inputs : public testing::TestWithParam<InputsCase> {};

TEST_P(Inputs, FillAWordOfTheRowWithTheCountOnTheCommandLine)
{
    // The parameter is const and shared, so the words are copied before the closing NULL is added.
    // The fill call gets no length and needs that NULL to find the end of the command.
    std::vector<const char*> encoder = GetParam().encoder;
    encoder.push_back(nullptr);
    vantrel_plugin row{};
    ASSERT_EQ(vantrel_plugin_from_command("Vantrel_plugin-flac {inputs}", &row), 0);
    std::array<char, 256> error{};
    ASSERT_EQ(vantrel_plugin_fill(&row, encoder.data(), error.data(), error.size()), 0) << error.data();
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
    ASSERT_EQ(vantrel_plugin_argv(&row, argv.data(), argv.size()), 0);
    // Word 0 is the plugin's own name, so the filled {inputs} is word 1.
    EXPECT_STREQ(argv[1], GetParam().inputs);
}

// The parameterized test has no cases until this line ties it to the table; each row then runs as
// a test of its own.
INSTANTIATE_TEST_SUITE_P(Commands, Inputs, testing::ValuesIn(INPUTS_CASES));

// A plain TEST does not use the Inputs fixture and gets no parameter. The parameterized suite is
// registered with the Commands prefix, so the shared name does not clash.
TEST(Inputs, TheTablesRowsOfSeveralFileEncodersAskForTheCount)
{
    for (const char* encoder : {"flac", "oggenc", "wavpack"}) {
        vantrel_plugin row{};
        ASSERT_EQ(vantrel_plugin_find(nullptr, encoder, &row), 0) << encoder;
        // The x is the value of -o in all three encoders, which leaves a.wav and b.wav and so the
        // count 2.
        const char* words[] = {encoder, "-o", "x", "a.wav", "b.wav", nullptr};
        // A null error buffer with size 0 is allowed when the host wants no message.
        ASSERT_EQ(vantrel_plugin_fill(&row, words, nullptr, 0), 0) << encoder;
        std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
        ASSERT_EQ(vantrel_plugin_argv(&row, argv.data(), argv.size()), 0);
        EXPECT_EQ(row.word_count, 2) << encoder;
        EXPECT_STREQ(argv[1], "2") << encoder;
    }
}

TEST(Inputs, TheHostsCountAndBadCalls)
{
    vantrel_plugin row{};
    // Having {inputs} twice shows that each occurrence is replaced, and {total} between them shows
    // that setting the inputs leaves other placeholders as they are.
    ASSERT_EQ(vantrel_plugin_from_command("p {inputs} {total} {inputs}", &row), 0);
    ASSERT_EQ(vantrel_plugin_set_inputs(&row, 12), 0);
    std::array<const char*, VANTREL_PLUGIN_WORDS> argv{};
    ASSERT_EQ(vantrel_plugin_argv(&row, argv.data(), argv.size()), 0);
    EXPECT_STREQ(argv[1], "12");
    EXPECT_STREQ(argv[2], "{total}");
    EXPECT_STREQ(argv[3], "12");
    errno = 0;
    EXPECT_EQ(vantrel_plugin_set_inputs(&row, -1), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(vantrel_plugin_set_inputs(nullptr, 1), -1);
    const char* words[] = {"flac", "a.wav", nullptr};
    std::array<char, 256> error{};
    EXPECT_EQ(vantrel_plugin_fill(nullptr, words, error.data(), error.size()), -1);
    EXPECT_EQ(errno, EINVAL);
    // The message is written even though the row is null, and it names the call that refused.
    EXPECT_NE(std::string(error.data()).find("vantrel_plugin_fill"), std::string::npos) << error.data();
    // {total} still wants a WAV to count: fill fails as fill_total does.
    const char* no_wav[] = {"toolame", "x.mp2", nullptr};
    EXPECT_EQ(vantrel_plugin_fill(&row, no_wav, error.data(), error.size()), -1);
    EXPECT_EQ(errno, ENOENT);
}

// A stand-in plugin's file reports reach the host one by one, and the run
// keeps the last of them, apart from the last report of the other kinds.
TEST(RunFile, GivesTheFileTheEncoderWorksOn)
{
    const std::array<const char*, 4> encoder = {"sh", "-c", "echo go", nullptr};
    // The plugin waits for the encoder's line before it prints. Of its five reports the last has
    // place 0, which is below the first valid place and so is rejected.
    const std::array<const char*, 4> plugin = {
        "sh", "-c",
        "read go; printf '[F 1 2 \"a.wav\"]\\n[P 0.5]\\n[F 2 2 \"side b.wav\"]\\n[P 1]\\n[F 0 2 \"bad\"]\\n'", nullptr};
    vantrel_run_options options{};
    options.size = sizeof options;
    options.encoder_argv = encoder.data();
    options.plugin_argv = plugin.data();
    vantrel_run* run = nullptr;
    ASSERT_EQ(vantrel_run_start(&options, &run), 0);
    long place = -1;
    errno = 0;
    // Nothing has been taken with vantrel_run_next yet, so no file is known: that is ENOENT, not
    // the EINVAL of a bad call.
    EXPECT_EQ(vantrel_run_file(run, &place, nullptr, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    pollfd ready{vantrel_run_fd(run), POLLIN, 0};
    std::vector<std::string> files;
    int next = 0;
    // Each pass takes all waiting reports before it polls, and the 100 ms limit keeps the loop
    // from spinning while still letting it look again.
    EXPECT_TRUE(wait_until([&] {
        vantrel_report report{};
        std::array<char, 64> message{};
        while ((next = vantrel_run_next(run, &report, message.data(), message.size())) == VANTREL_RUN_REPORT) {
            long count = -1;
            // Five bytes hold four characters and the closing NUL, so a.wav comes back as a.wa,
            // while the 64 bytes of message hold the whole name.
            std::array<char, 5> name{};
            if (report.kind == VANTREL_FILE && vantrel_run_file(run, &place, &count, name.data(), name.size()) == 0)
                files.push_back(std::string(message.data()) + " " + std::to_string(place) + "/" +
                                std::to_string(count) + " " + name.data());
        }
        poll(&ready, 1, 100);
        return next == VANTREL_RUN_ENDED;
    }));
    // The name cut to the host's room; the rejected report changes nothing.
    EXPECT_EQ(files, (std::vector<std::string>{"a.wav 1/2 a.wa", "side b.wav 2/2 side"}));
    long count = -1;
    // The file can still be asked for after the run has ended, until the run is freed, and the
    // name may be left out with a null buffer of size 0.
    ASSERT_EQ(vantrel_run_file(run, &place, &count, nullptr, 0), 0);
    EXPECT_EQ(place, 2);
    EXPECT_EQ(count, 2);
    vantrel_outcome outcome{};
    vantrel_run_outcome(run, &outcome, nullptr, 0);
    // The rejected line came after the progress of 1, yet it does not take its place as the last
    // report.
    EXPECT_EQ(outcome.last.kind, VANTREL_PROGRESS);
    EXPECT_EQ(outcome.last.progress, 1.0);
    vantrel_run_free(run);
    EXPECT_EQ(vantrel_run_file(nullptr, &place, &count, nullptr, 0), -1);
}

} // namespace
