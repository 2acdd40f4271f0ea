// SPDX-License-Identifier: MIT
// The real TooLAME plugin binary, fed through a pipe by tiny shell commands,
// and followed by the real tester beside the stand-in encoder and a recorded
// TooLAME run.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds PIPE_RUN(1200);
constexpr std::string_view USAGE_START = "; usage: Vantrel_plugin-toolame ANY TOTAL_FRAMES, ";

std::string plugin_command(std::string_view args)
{
    return shell_quote(VANTREL_PLUGIN_TOOLAME) + " " + std::string(args);
}

std::string standin_command(std::string_view args)
{
    return "bash " + shell_quote(fixture_path("toolame-standin.sh")) + " " + std::string(args);
}

// Feeds the plugin through a pipe; it never ends by itself, so it is
// interrupted after `duration`.
ProcessRun run_plugin_on_pipe(std::string_view feed, std::string_view args, milliseconds duration)
{
    return run_process({"/bin/bash", "-c", "{ " + std::string(feed) + "; } | " + plugin_command(args)}, duration);
}

struct PipeCase {
    const char* what;
    const char* feed;
    const char* args;
    const char* out;
};

void PrintTo(const PipeCase& c, std::ostream* out)
{
    *out << c.what;
}

const PipeCase PIPE_CASES[] = {
    {"a counter", "printf '[ 100]\\r[ 110]\\r[ 120]\\r'", "0 400", "[P 0.250000]\n"},
    {"a 16-byte read", "printf '[ 100]\\r[ 110]\\r[ '", "0 400", ""},
    {"a read whose text ends at a NUL", "printf '[ 100]\\0\\r[ 110]\\r[ 120]\\r'", "0 400", "[P 0.250000]\n"},
    {"the banner, then a chunk that starts inside a counter",
     "printf 'Parsing Wave File Header\\r\\n>>> Input Wave File is Stereo\\r\\n'; sleep 0.3; "
     "printf '910]\\r[ 920]\\r[ 930]\\r'",
     "0 1000", "[P 0.920000]\n"},
    {"a count above the total, then one within it",
     "printf '[ 500]\\r[ 510]\\r[ 520]\\r'; sleep 0.3; printf '[ 100]\\r[ 110]\\r[ 120]\\r'", "0 400",
     "[P 0.250000]\n"},
    {"a backlog of 2100 bytes: the first 1024 give one report, the rest is dropped",
     "printf '[%4u]\\r' $(seq 10 10 3000)", "0 3000", "[P 0.003333]\n"},
};

class ToolamePipe : public testing::TestWithParam<PipeCase> {};

TEST_P(ToolamePipe, PrintsExactlyTheseReports)
{
    const PipeCase& c = GetParam();
    const ProcessRun run = run_plugin_on_pipe(c.feed, c.args, PIPE_RUN);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolamePipe, testing::ValuesIn(PIPE_CASES));

TEST(ToolamePipe, BadTotalGivesOneErrorReportAndNoProgress)
{
    for (const char* args : {"0", "0 abc", "0 0", "0 -5"}) {
        const ProcessRun run =
            run_plugin_on_pipe("printf '[ 100]\\r[ 110]\\r[ 120]\\r'; sleep 0.3; printf '[ 200]\\r[ 210]\\r[ 220]\\r'",
                               args, PIPE_RUN);
        EXPECT_EQ(run.out.rfind("[E \"", 0), 0u) << args << ": " << run.out;
        EXPECT_NE(run.out.find(USAGE_START), std::string::npos) << args << ": " << run.out;
        EXPECT_EQ(count_of(run.out, "\n"), 1) << args << ": " << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - 3), "\"]\n") << args << ": " << run.out;
        EXPECT_EQ(run.err, "") << args;
    }
}

// 20000 counters, 140 kB: more than a pipe holds, so the stand-in finishes
// only if the plugin drops the backlog instead of taking 1024 bytes per
// attempt, with a total or without a usable one.
TEST(ToolamePipe, EncoderWritingFastNeverBlocks)
{
    const std::string feed = standin_command("200000") + "; echo finished >&2";
    const ProcessRun with_total = run_plugin_on_pipe(feed, "0 200000", milliseconds(3000));
    EXPECT_NE(with_total.err.find("finished"), std::string::npos) << "the encoder was left blocked";
    EXPECT_GE(count_of(with_total.out, "[P "), 1) << with_total.out;
    const ProcessRun bad_total = run_plugin_on_pipe(feed, "0 abc", milliseconds(3000));
    EXPECT_NE(bad_total.err.find("finished"), std::string::npos) << "the encoder was left blocked";
    EXPECT_EQ(count_of(bad_total.out, "\n"), 1) << bad_total.out;
}

struct TesterCase {
    const char* what;
    std::string program;
    const char* total;
    milliseconds duration;
    double last_at_least;
};

void PrintTo(const TesterCase& c, std::ostream* out)
{
    *out << c.what;
}

std::string replay_command(std::string_view divisor)
{
    return "scriptreplay --timing " + shell_quote(fixture_path("recordings/toolame-0.2l.timing")) + " " +
           shell_quote(fixture_path("recordings/toolame-0.2l.log")) + " " + std::string(divisor);
}

// The tester shows the oldest of the reports that came in since its last
// poll, 0.475 s ago, and each report carries the first counter written since
// the plugin's previous read, 0.2 s before: the last value shown can lag the
// end of the run by about 0.6 s. The runs that must end at 0.9 or more last
// about 8 s; the recording at its own pace, 1.6 s, only has to get past half.
const TesterCase TESTER_CASES[] = {
    {"the stand-in, 1600 frames in 8 s", standin_command("1600 0.05"), "1600", milliseconds(11000), 0.9},
    {"the recording played at a fifth of its pace", replay_command("0.2"), "9188", milliseconds(10000), 0.9},
    {"the recording at its own pace", replay_command("1"), "9188", milliseconds(3000), 0.5},
};

class ToolameUnderTester : public testing::TestWithParam<TesterCase> {};

TEST_P(ToolameUnderTester, ShowsRisingValidProgressToTheEnd)
{
    const TesterCase& c = GetParam();
    if (c.program.rfind("scriptreplay", 0) == 0 && !program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    const ProcessRun run = run_tester(c.program, plugin_command(std::string("0 ") + c.total), c.duration);
    const std::vector<double> values = decoded_progress(run.out);
    ASSERT_GE(values.size(), 3u) << run.out;
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_GE(values[i], 0.0) << "report " << i;
        EXPECT_LE(values[i], 1.0) << "report " << i;
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]) << "report " << i << " fell back";
        }
    }
    EXPECT_GE(values.back(), c.last_at_least);
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolameUnderTester, testing::ValuesIn(TESTER_CASES));

TEST(ToolameUnderTester, DecodesTheBadTotalErrorWhole)
{
    const ProcessRun run = run_tester(standin_command("2000 0.01"), plugin_command("0 " + shell_quote("a\"b]c\\d")),
                                      milliseconds(1500));
    EXPECT_NE(run.out.find("Report type : error,\nMsg : total frame count \"a\"b]c\\d\" is not a number" +
                           std::string(USAGE_START)),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(decoded_progress(run.out).empty()) << run.out;
}

} // namespace
