// SPDX-License-Identifier: MIT
// Every encoder of the registry followed live under de_DE.UTF-8, whose
// decimal mark is a comma, and under C: the same kind of figures either
// way, rising to the closing 1.0, and the same messages. The locale is
// made in the build folder from Debian's locales package and named with
// LOCPATH, so that the machine's own locales are left alone.
#include "host_encoders.h"
#include "report_decode.h"
#include "tester_output.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* GERMAN = "de_DE.UTF-8";
const std::filesystem::path LOCALE_FOLDER = VANTREL_BUILD_DIR "/test-locales";

// Makes de_DE.UTF-8 in LOCALE_FOLDER once: each test program builds it in a
// folder of its own and moves it into place, so that test programs running
// at once never see half of it. Returns "" when it is there, else why not.
std::string make_german_locale()
{
    const std::filesystem::path made = LOCALE_FOLDER / GERMAN;
    if (std::filesystem::exists(made / "LC_NUMERIC"))
        return "";
    std::error_code ignored;
    std::filesystem::create_directories(LOCALE_FOLDER, ignored);
    const std::filesystem::path own = LOCALE_FOLDER / ("making-" + std::to_string(getpid()));
    std::filesystem::create_directories(own, ignored);
    const ProcessRun run = run_to_end(
        {.argv = {"localedef", "-i", "de_DE", "-f", "UTF-8", (own / GERMAN).string()}});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        return "localedef failed: " + run.err;
    std::filesystem::rename(own / GERMAN, made, ignored); // another program may have been first
    std::filesystem::remove_all(own, ignored);
    return std::filesystem::exists(made / "LC_NUMERIC") ? "" : "the locale is not in " + made.string();
}

std::vector<std::string> locale_environment(const char* locale)
{
    return {"LOCPATH=" + LOCALE_FOLDER.string(), "LC_ALL=" + std::string(locale)};
}

// What a plugin printed: its progress reports, and its messages as "W text"
// or "E text"; a line that is no valid report makes `rejected` true.
struct Reports {
    std::vector<double> progress;
    std::vector<std::string> messages;
    bool rejected = false;
};

Reports decode_reports(const std::string& out)
{
    Reports reports;
    size_t start = 0;
    for (size_t end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start)) {
        const std::string line = out.substr(start, end - start);
        double progress = -1.0;
        std::array<char, 1024> message{};
        const int kind = parse_report(line.c_str(), &progress, message);
        if (kind == PLUGIN_MSG_PROGRESS)
            reports.progress.push_back(progress);
        else if (kind == PLUGIN_MSG_WARNING || kind == PLUGIN_MSG_ERROR)
            reports.messages.push_back((kind == PLUGIN_MSG_ERROR ? "E " : "W ") + std::string(message.data()));
        else if (kind != PLUGIN_MSG_FILE) // the file the encoder names, the same in both
            reports.rejected = true;
    }
    return reports;
}

// The figures before the closing 1.0.
size_t figures_before_the_end(const Reports& reports)
{
    size_t figures = 0;
    for (const double progress : reports.progress)
        figures += progress < 1.0 ? 1 : 0;
    return figures;
}

// Skips the test unless the locale can be made; fails it when it cannot be
// made, or when a program run in it does not write a decimal comma.
#define NEED_GERMAN_LOCALE()                                                                                \
    do {                                                                                                    \
        if (!program_available("localedef"))                                                                \
            GTEST_SKIP() << "localedef (Debian's locales) is not installed";                               \
        ASSERT_EQ(make_german_locale(), "");                                                                \
        const ProcessRun mark = run_to_end({.shell = "printf %.1f 0", .environment = locale_environment(GERMAN)}); \
        ASSERT_EQ(mark.out, "0,0");                                                                         \
    } while (false)

// Follows `command` (run in `folder`, its output into the plugin) under C
// and under de_DE.UTF-8: both must end at 1.0 with valid reports; returns
// what the plugin reported under each.
std::array<Reports, 2> follow_in_both_locales(const std::string& plugin, const std::string& command,
                                              const TempFolder& folder)
{
    std::array<Reports, 2> followed;
    const std::array<const char*, 2> locales = {"C", GERMAN};
    for (size_t i = 0; i < locales.size(); ++i) {
        SCOPED_TRACE(locales[i]);
        std::string own = command;
        own.replace(own.find("{out}"), 5, "out-" + std::to_string(i));
        const ProcessRun run = run_to_end({.argv = {VANTREL_PLUGIN_BUILD_DIR "/" + plugin},
                                           .input_command = own + " 2>&1",
                                           .directory = folder.path().string(),
                                           .environment = locale_environment(locales[i])});
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        followed[i] = decode_reports(run.out);
        EXPECT_FALSE(followed[i].rejected) << run.out;
        EXPECT_TRUE(valid_rising_progress(followed[i].progress, 1.0, 1.0)) << run.out;
    }
    return followed;
}

// A run of a few seconds gives figures before its end; one whose figures the
// plugin cannot read in the locale would give the 1.0 alone.
void expect_the_same_kind_of_reports(const std::array<Reports, 2>& followed)
{
    EXPECT_EQ(figures_before_the_end(followed[1]) > 0, figures_before_the_end(followed[0]) > 0);
    EXPECT_EQ(followed[1].messages, followed[0].messages);
}

class GermanLocale : public testing::TestWithParam<EncoderCase> {};

TEST_P(GermanLocale, TheEncoderFollowedLiveGivesTheFiguresItGivesUnderC)
{
    const EncoderCase& c = GetParam();
    if (!program_available(c.encoder))
        GTEST_SKIP() << c.encoder << " is not installed";
    SKIP_WITHOUT_SOX();
    NEED_GERMAN_LOCALE();
    TempFolder folder;
    const std::string wav = make_wav(folder, c.seconds);
    ASSERT_FALSE(wav.empty()) << "sox could not make the input";
    std::string command;
    for (const std::string& word : encoder_words(c, wav, "{out}"))
        command += shell_quote(word) + " ";
    expect_the_same_kind_of_reports(follow_in_both_locales(c.plugin, command, folder));
}

// oggdec, too, prints its figures with the locale's decimal mark.
TEST(GermanLocaleDecoder, OggdecFollowedLiveGivesTheFiguresItGivesUnderC)
{
    if (!program_available("oggenc") || !program_available("oggdec"))
        GTEST_SKIP() << "vorbis-tools is not installed";
    SKIP_WITHOUT_SOX();
    NEED_GERMAN_LOCALE();
    // Ten minutes take oggdec a second or two: time for figures before its end.
    constexpr int INPUT_SECONDS = 600;
    TempFolder folder;
    const std::string wav = make_wav(folder, INPUT_SECONDS);
    ASSERT_FALSE(wav.empty()) << "sox could not make the input";
    const ProcessRun encoded = run_to_end({.argv = {"oggenc", "-Q", "-q", "0", "-o", folder.file("in.ogg"), wav}});
    ASSERT_TRUE(WIFEXITED(encoded.status) && WEXITSTATUS(encoded.status) == 0) << encoded.err;
    expect_the_same_kind_of_reports(
        follow_in_both_locales("Vantrel_plugin-oggenc", "oggdec -o {out}.wav in.ogg", folder));
}

INSTANTIATE_TEST_SUITE_P(Encoders, GermanLocale, testing::ValuesIn(ENCODER_CASES));

} // namespace
