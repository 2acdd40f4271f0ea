// SPDX-License-Identifier: MIT
// Several input files in one command: the records in which flac, oggenc,
// wavpack and flake name each file, and every recorded run of several files played
// back at its pace into its plugin through a pipe, with and without the
// count of inputs: each file's start reported in order, the progress of the
// whole command never falling where the count is known, and 1.0 only at the
// command's end.
#include "encoder_runs.h"
#include "flac.h"
#include "flake.h"
#include "oggenc.h"
#include "process_harness.h"
#include "record_replay.h"
#include "wavpack.h"

#include <vantrel.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct NamingCase {
    const char* what;
    FileReader read_file;
    std::string_view record;
    std::string_view name; // empty: the record names no file
};

void PrintTo(const NamingCase& c, std::ostream* out)
{
    *out << c.what;
}

const NamingCase NAMING_CASES[] = {
    {"flac: a file's first figure", flac::read_file, "b.wav: 0% complete, ratio=1.000", "b.wav"},
    {"flac: standard input", flac::read_file, "-: 42% complete, ratio=0.482", "-"},
    {"flac: a name with blanks and colons", flac::read_file, "my: song.wav: 7% complete", "my"},
    {"flac: a closing line that names its file", flac::read_file, "a.wav: wrote 3400844 bytes, ratio=0.482",
     "a.wav"},
    {"flac: after verifying", flac::read_file, "a.wav: Verify OK, wrote 3400844 bytes, ratio=0.482", "a.wav"},
    {"flac: a later figure, after its backspaces", flac::read_file, "84% complete, ratio=0.481", ""},
    {"flac: a closing line after backspaces", flac::read_file, "wrote 10186150 bytes, ratio=0.481", ""},
    {"flac: a warning names no file to start", flac::read_file,
     "pink.wav: WARNING: skipping unknown chunk 'fact' (use --keep-foreign-metadata to keep)", ""},
    {"flac: a file it cannot open", flac::read_file,
     "ERROR: can't open input file missing.wav: No such file or directory", "missing.wav"},
    {"flac: another error", flac::read_file, "ERROR: input file x.wav has an unsupported format", ""},
    {"flac: the banner", flac::read_file, "flac 1.4.2", ""},
    {"oggenc: the head of a file's block", oggenc::read_file, "Encoding \"a.wav\" to ", "a.wav"},
    {"oggenc: a name with blanks", oggenc::read_file, "Encoding \"side b/01 intro.wav\" to ", "side b/01 intro.wav"},
    {"oggenc: standard input", oggenc::read_file, "Encoding standard input to ", ""},
    {"oggenc: the output's line", oggenc::read_file, "         \"a.ogg\" ", ""},
    {"oggenc: the closing line names the output", oggenc::read_file, "Done encoding file \"a.ogg\"", ""},
    {"oggenc: a name never closed", oggenc::read_file, "Encoding \"a.wav", ""},
    {"oggenc: a file it cannot open", oggenc::read_file,
     "ERROR: Cannot open input file \"missing.wav\": No such file or directory", "missing.wav"},
    {"oggenc: an output it cannot open", oggenc::read_file,
     "ERROR: Cannot open output file \"/tmp/ro/a.ogg\": Read-only file system", ""},
    {"wavpack: the head of a file", wavpack::read_file, "a.wav:", "a.wav"},
    {"wavpack: padded", wavpack::read_file, "  side b.wav:  ", "side b.wav"},
    {"wavpack: a progress record", wavpack::read_file, "creating a.wv,   3% done...", ""},
    {"wavpack: a message with a colon", wavpack::read_file, "warning: x:", ""},
    {"wavpack: a colon alone", wavpack::read_file, ":", ""},
    {"flake: the head of a file's block", flake::read_file, "input file:  \"a.wav\"", "a.wav"},
    {"flake: a name with blanks", flake::read_file, "input file:  \"side b.wav\" ", "side b.wav"},
    {"flake: the output's line", flake::read_file, "output file: \"a.flac\"", ""},
    {"flake: a name never closed", flake::read_file, "input file:  \"a.wav", ""},
};

class FileNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(FileNaming, ReadsTheNameTheEncoderPrints)
{
    const NamingCase& c = GetParam();
    const std::string_view name = c.read_file(c.record);
    EXPECT_EQ(name, c.name);
    // A view into the record, which the core copies before the next one.
    if (!name.empty()) {
        EXPECT_TRUE(name.data() >= c.record.data() && name.data() + name.size() <= c.record.data() + c.record.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Parsers, FileNaming, testing::ValuesIn(NAMING_CASES));

// flac's first figure of a file stands in the record that names it: while
// that record grows its figure waits, so that no progress of the file comes
// before its start.
TEST(FileNaming, AFileStartsBeforeItsFirstFigureCounts)
{
    RecordReplay replay = replay_for(flac::parse_record, {.inputs = 3}, flac::read_file);
    EXPECT_EQ(feed_chunk(&replay, "a.wav: wrote 1 bytes, ratio=0.5\r\n"), "[F 1 3 \"a.wav\"]\n[P 0.333333]\n");
    EXPECT_EQ(feed_chunk(&replay, "\b\bb.wav: 52% complete"), "");
    EXPECT_EQ(feed_chunk(&replay, ", ratio=0.481\b"), "[F 2 3 \"b.wav\"]\n[P 0.506667]\n");
    EXPECT_EQ(feed_chunk(&replay, "90% complete"), "[P 0.633333]\n");
    EXPECT_EQ(end_input(&replay), "");
}

// A name of nothing a report keeps (control characters, blanks) is no
// file: a file report must carry its name.
TEST(FileNaming, ANameOfNothingAReportKeepsStartsNoFile)
{
    const std::string_view record = "ERROR: can't open input file \x01\x7f \r\n";
    const std::string lines = replay_lines(flac::parse_record, {record}, {.inputs = 2}, flac::read_file);
    EXPECT_EQ(lines.find("[F"), std::string::npos) << lines;
    EXPECT_TRUE(lines.starts_with("[E ")) << lines;
    // Nor is a name whose words lie beyond the part of it that is kept.
    const std::string long_record = std::string(FILE_NAME_BYTES, '\x01') + "a.wav: 5% complete\r";
    const std::string long_lines = replay_lines(flac::parse_record, {long_record}, {}, flac::read_file);
    EXPECT_EQ(long_lines.find("[F"), std::string::npos) << long_lines;
}

// One file report as read back: "a.wav 1/3".
std::string file_report(std::string_view line)
{
    vantrel_report report{};
    std::array<char, 1024> name{};
    long place = 0;
    long count = 0;
    if (vantrel_read_report(line.data(), line.size(), &report, name.data(), name.size()) != VANTREL_FILE ||
        vantrel_read_file_report(line.data(), line.size(), &place, &count) != 0)
        return "no file report: " + std::string(line);
    return std::string(name.data()) + " " + std::to_string(place) + "/" + std::to_string(count);
}

// The file reports among a plugin's lines, in order.
std::vector<std::string> file_reports(std::string_view out)
{
    std::vector<std::string> files;
    while (!out.empty()) {
        const size_t end = std::min(out.find('\n'), out.size());
        const std::string_view line = out.substr(0, end);
        if (line.starts_with("[F"))
            files.push_back(file_report(line));
        out.remove_prefix(std::min(end + 1, out.size()));
    }
    return files;
}

struct SeveralFilesRecording {
    const char* recording;
    const char* plugin;
    const char* count;              // the plugin's argument; nullptr for none
    std::vector<std::string> files; // the file reports, "NAME PLACE/COUNT"
    bool complete;                  // the command ends with 1.0; otherwise it gives no progress
    int errors;
};

void PrintTo(const SeveralFilesRecording& c, std::ostream* out)
{
    *out << c.recording << (c.count != nullptr ? " counted" : "");
}

const SeveralFilesRecording SEVERAL_FILES_RECORDINGS[] = {
    {"flac-1.4.2-three-files", VANTREL_PLUGIN_FLAC, "3", {"a.wav 1/3", "b.wav 2/3", "c.wav 3/3"}, true, 0},
    {"flac-1.4.2-three-files", VANTREL_PLUGIN_FLAC, nullptr, {"a.wav 1/0", "b.wav 2/0", "c.wav 3/0"}, true, 0},
    {"flac-1.4.2-level8-three-files", VANTREL_PLUGIN_FLAC, "3", {"a.wav 1/3", "b.wav 2/3", "c.wav 3/3"}, true, 0},
    {"flac-1.4.2-level8-three-files", VANTREL_PLUGIN_FLAC, nullptr, {"a.wav 1/0", "b.wav 2/0", "c.wav 3/0"}, true,
     0},
    // flac prints its gains at the end of nothing: the last file's wrote line ends the command.
    {"flac-1.4.2-replay-gain-two-files", VANTREL_PLUGIN_FLAC, "2", {"a.wav 1/2", "b.wav 2/2"}, true, 0},
    {"flac-1.4.2-replay-gain-two-files", VANTREL_PLUGIN_FLAC, nullptr, {"a.wav 1/0", "b.wav 2/0"}, true, 0},
    // The file it cannot open it names in its error alone, and c.wav, the
    // last, closes the command.
    {"flac-1.4.2-three-files-one-missing", VANTREL_PLUGIN_FLAC, "3", {"a.wav 1/3", "missing.wav 2/3", "c.wav 3/3"},
     true, 1},
    {"oggenc-1.4.2-two-files", VANTREL_PLUGIN_OGGENC, "2", {"a.wav 1/2", "b.wav 2/2"}, true, 0},
    {"oggenc-1.4.2-two-files", VANTREL_PLUGIN_OGGENC, nullptr, {"a.wav 1/0", "b.wav 2/0"}, true, 0},
    {"oggenc-1.4.2-three-files-one-missing", VANTREL_PLUGIN_OGGENC, "3",
     {"a.wav 1/3", "missing.wav 2/3", "c.wav 3/3"}, true, 1},
    // A single file it cannot open: named, and never closed, so no progress.
    {"flac-1.4.2-error-missing", VANTREL_PLUGIN_FLAC, "1", {"missing.wav 1/1"}, false, 1},
    {"oggenc-1.4.2-error-missing", VANTREL_PLUGIN_OGGENC, "1", {"missing.wav 1/1"}, false, 1},
    {"wavpack-5.6.0-three-files", VANTREL_PLUGIN_WAVPACK, "3", {"a.wav 1/3", "b.wav 2/3", "c.wav 3/3"}, true, 0},
    {"wavpack-5.6.0-three-files", VANTREL_PLUGIN_WAVPACK, nullptr, {"a.wav 1/0", "b.wav 2/0", "c.wav 3/0"}, true,
     0},
    // wavpack names the file it cannot open before it tries.
    {"wavpack-5.6.0-three-files-one-missing", VANTREL_PLUGIN_WAVPACK, "3",
     {"a.wav 1/3", "missing.wav 2/3", "c.wav 3/3"}, true, 1},
    // One file, counted: its closing line is the command's end.
    {"flac-1.4.2-level8", VANTREL_PLUGIN_FLAC, "1", {"album-track-01.wav 1/1"}, true, 0},
    // Encoders that refuse a second input report no progress at all.
    {"lame-3.100-three-files", VANTREL_PLUGIN_LAME, nullptr, {}, false, 0},
    {"twolame-0.4.0-three-files", VANTREL_PLUGIN_TWOLAME, nullptr, {}, false, 0},
    {"opusenc-0.2-three-files", VANTREL_PLUGIN_OPUSENC, nullptr, {}, false, 0},
    // lame --nogap takes several and names none the core reads: each file's
    // own figures, and 1.0 only at the last file's last frame.
    {"lame-3.100-nogap-three-files", VANTREL_PLUGIN_LAME, nullptr, {}, true, 0},
    {"flake-0.11-three-files", VANTREL_PLUGIN_FLAKE, "3", {"a.wav 1/3", "b.wav 2/3", "c.wav 3/3"}, true, 0},
    {"flake-0.11-three-files", VANTREL_PLUGIN_FLAKE, nullptr, {"a.wav 1/0", "b.wav 2/0", "c.wav 3/0"}, true, 0},
    // mpcenc encodes the last name alone, one file to its end.
    {"mpcenc-1.30.1-three-files", VANTREL_PLUGIN_MUSEPACK, nullptr, {}, true, 0},
};

class SeveralFilesReplay : public testing::TestWithParam<SeveralFilesRecording> {};

TEST_P(SeveralFilesReplay, ReportsEachFileAndReachesTheEndOnlyAtTheCommandsEnd)
{
    const SeveralFilesRecording& c = GetParam();
    if (!program_available("scriptreplay"))
        GTEST_SKIP() << "scriptreplay (util-linux) is not installed";
    Launch launch{.argv = {c.plugin}};
    if (c.count != nullptr)
        launch.argv.emplace_back(c.count);
    launch.input_command = "scriptreplay --timing " + shell_quote(recording_path(c.recording, ".timing")) + " " +
                           shell_quote(recording_path(c.recording, ".log"));
    WatchedRun watched;
    ASSERT_EQ(start_process(launch, &watched), 0);
    ASSERT_TRUE(wait_for_end(&watched)) << "the plugin did not end at the end of its input";
    const ProcessRun run = finish_watched(&watched);
    expect_clean_end(watched);
    EXPECT_EQ(run.err, "");
    const PluginOutput decoded = decode_plugin_output(run.out);
    EXPECT_TRUE(decoded.rejected.empty()) << run.out;
    EXPECT_EQ(file_reports(run.out), c.files) << run.out;
    EXPECT_EQ(static_cast<int>(std::count_if(decoded.messages.begin(), decoded.messages.end(),
                                             [](const std::string& m) { return m.starts_with("E "); })),
              c.errors)
        << run.out;
    if (!c.complete) {
        EXPECT_TRUE(decoded.progress.empty()) << run.out;
        return;
    }
    ASSERT_FALSE(decoded.progress.empty()) << run.out;
    EXPECT_EQ(decoded.progress.back(), 1.0) << run.out;
    // 1.0 once, at the end: never at an earlier file's closing line.
    EXPECT_EQ(std::count(decoded.progress.begin(), decoded.progress.end(), 1.0), 1) << run.out;
    // With the count the progress is the whole command's, which never falls.
    if (c.count != nullptr) {
        EXPECT_TRUE(valid_rising_progress(decoded.progress, 1.0, 1.0)) << run.out;
    }
}

std::string replay_name(const testing::TestParamInfo<SeveralFilesRecording>& info)
{
    std::string name = std::string(info.param.recording) + (info.param.count != nullptr ? "_counted" : "");
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Recordings, SeveralFilesReplay, testing::ValuesIn(SEVERAL_FILES_RECORDINGS), replay_name);

// The tester shows a file report as it shows the others, the name as its message.
TEST(SeveralFilesUnderTester, TheTesterShowsTheFileReport)
{
    WatchedRun watched;
    ASSERT_EQ(start_process(tester_launch("printf 'b.wav: 0%% complete'", shell_quote(VANTREL_PLUGIN_FLAC) + " 3"),
                            &watched),
              0);
    EXPECT_TRUE(wait_for_reports(&watched, 1));
    const ProcessRun run = stop_watched(&watched);
    EXPECT_NE(run.out.find("Report type : file,\nMsg : b.wav\n"), std::string::npos) << run.out;
    EXPECT_EQ(count_of(run.err, "*** parse err"), 0) << run.err;
}

} // namespace
