// SPDX-License-Identifier: MIT
// The Debian package that `cpack -G DEB` makes of this build: its control
// fields and contents, its copyright file and changelog, the hardening of
// its programs, what lintian finds, and the tester run from a scratch root
// that dpkg -x unpacked it into, with the FLAC plugin from the package.
#include "process_harness.h"
#include "registry.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// The tester and every plugin of the registry.
std::vector<std::string> programs()
{
    std::vector<std::string> names = {"Vantrel_plugin_tester"};
    for (const RegistryRow& row : registry_rows())
        names.emplace_back(row.plugin.program);
    return names;
}

bool exited_with_0(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// The sanitizers' runtimes are shared libraries the programs then load.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool BUILT_WITH_SANITIZER = true;
#else
constexpr bool BUILT_WITH_SANITIZER = false;
#endif

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of field `name` of a DEP-5 paragraph in `text`, its continuation
// lines unindented and " ." read as a blank line.
std::string field_of(std::string_view paragraph, std::string_view name)
{
    const std::string text = "\n" + std::string(paragraph);
    const std::string start = "\n" + std::string(name) + ": ";
    size_t at = text.find(start);
    if (at == std::string::npos)
        return "";
    std::string value;
    for (at += start.size(); at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        value.append(line == "." ? "" : line).append("\n");
        at = end + 1;
        if (at >= text.size() || text[at] != ' ')
            break;
        ++at;
    }
    return value;
}

class DebianPackage : public testing::Test {
protected:
    void SetUp() override
    {
        // cpack looks at the files it packs with `file`.
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg", "file"}) {
            if (!program_available(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        // Packaged in the scratch folder, so the build folder stays as it is.
        const ProcessRun made = run_to_end(Launch{.argv = {"flock", INSTALL_LOCK, "cpack", "-G", "DEB", "--config",
                                                           std::string(VANTREL_BUILD_DIR) + "/CPackConfig.cmake",
                                                           "-B", scratch.string()}},
                                            BUILD_PATIENCE);
        ASSERT_TRUE(exited_with_0(made)) << made.out << made.err;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
            // The programs' package and the library's, which holds the keeper
            // the programs run; the library's -dev package lies beside them.
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".deb" && name.starts_with("vantrel_"))
                package = entry.path();
            if (entry.path().extension() == ".deb" && name.starts_with("libvantrel0_"))
                library_package = entry.path();
        }
        ASSERT_FALSE(package.empty() || library_package.empty()) << made.out;
    }
    std::string dpkg_deb(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"dpkg-deb"};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessRun run = run_to_end(Launch{.argv = argv});
        EXPECT_TRUE(exited_with_0(run)) << run.err;
        return run.out;
    }
    // The package unpacked as dpkg would install it, with the library's,
    // which it depends on.
    fs::path unpacked()
    {
        const fs::path root = scratch / "root";
        for (const fs::path& deb : {package, library_package}) {
            const ProcessRun run = run_to_end(Launch{.argv = {"dpkg", "-x", deb.string(), root.string()}});
            EXPECT_TRUE(exited_with_0(run)) << run.err;
        }
        return root;
    }
    TempFolder folder;
    const fs::path scratch = folder.path();
    fs::path package;
    fs::path library_package;
};

TEST_F(DebianPackage, NamesItsMaintainerAndTheLibrariesItNeeds)
{
    EXPECT_EQ(dpkg_deb({"-f", package.string(), "Package"}), "vantrel\n");
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Maintainer"}).find('@'), std::string::npos);
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Description"}).find("audio encoders"), std::string::npos);
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Depends"}).find("libc6"), std::string::npos);
}

// The plugins' programs are links to the one program that holds them all.
TEST_F(DebianPackage, HoldsTheProgramsAndTheirManPages)
{
    const std::string contents = dpkg_deb({"--contents", package.string()});
    EXPECT_NE(contents.find(" ./usr/libexec/vantrel/vantrel-plugin\n"), std::string::npos) << contents;
    for (const std::string& program : programs()) {
        const std::string end = program.starts_with("Vantrel_plugin-") ? " -> ../libexec/vantrel/vantrel-plugin\n" : "\n";
        EXPECT_NE(contents.find("./usr/bin/" + program + end), std::string::npos) << program;
        EXPECT_NE(contents.find("./usr/share/man/man1/" + program + ".1.gz\n"), std::string::npos) << program;
    }
}

TEST_F(DebianPackage, ShipsItsCopyrightFileAndAChangelogOfThisVersion)
{
    const std::string contents = dpkg_deb({"--contents", package.string()});
    for (const char* file : {"copyright", "changelog.gz"})
        EXPECT_NE(contents.find(" ./usr/share/doc/vantrel/" + std::string(file) + "\n"), std::string::npos) << file;
    const fs::path changelog = unpacked() / "usr/share/doc/vantrel/changelog.gz";
    // gzip -9n: best compression (XFL 2), no file name (FLG 0), no time stamp.
    const std::string compressed = read_file(changelog);
    ASSERT_GE(compressed.size(), 10u);
    EXPECT_EQ(compressed.substr(3, 6), std::string("\0\0\0\0\0\2", 6));
    const ProcessRun text = run_to_end(Launch{.argv = {"gzip", "-dc", changelog.string()}});
    const std::string version = dpkg_deb({"-f", package.string(), "Version"});
    EXPECT_TRUE(text.out.starts_with("vantrel (" + version.substr(0, version.find('\n')) + ") ")) << text.out;
}

// LICENSE, the package's copyright file and the SPDX line of every source
// file name the same licence and holder.
TEST_F(DebianPackage, CopyrightFileAgreesWithTheLicence)
{
    const std::string licence = read_file(fs::path(VANTREL_SOURCE_DIR) / "LICENSE");
    const std::string copyright = read_file(unpacked() / "usr/share/doc/vantrel/copyright");
    constexpr std::string_view notice = "\nCopyright (c) ";
    const size_t holder = licence.find(notice);
    ASSERT_NE(holder, std::string::npos);
    const size_t terms = licence.find("\n\n", holder + 1);
    EXPECT_EQ(field_of(copyright, "Copyright"),
              licence.substr(holder + notice.size(), terms + 1 - holder - notice.size()));
    EXPECT_EQ(field_of(copyright, "License"), "Expat\n" + licence.substr(terms + 2)) << copyright;
    EXPECT_TRUE(licence.starts_with("MIT License\n"));
    EXPECT_EQ(field_of(copyright, "Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n");
}

// The usual hardening, checked in the programs as packaged: position
// independent, bound at start-up with read-only relocations, stack canaries,
// fortified calls, stripped, and libc the only library each loads.
TEST_F(DebianPackage, ProgramsAreHardenedStrippedAndLoadLibcAlone)
{
    if (BUILT_WITH_SANITIZER || !VANTREL_OPTIMIZED)
        GTEST_SKIP() << "only optimized builds without sanitizers are hardened this way";
    if (!program_available("readelf"))
        GTEST_SKIP() << "readelf is not installed";
    const fs::path bin = unpacked() / "usr/bin";
    for (const std::string& program : programs()) {
        SCOPED_TRACE(program);
        const std::string path = (bin / program).string();
        const std::string dynamic = run_to_end(Launch{.argv = {"readelf", "-d", "-W", path}}).out;
        EXPECT_EQ(count_of(dynamic, "(NEEDED)"), 1) << dynamic;
        EXPECT_NE(dynamic.find("Shared library: [libc.so.6]"), std::string::npos) << dynamic;
        EXPECT_NE(dynamic.find("Flags: NOW PIE"), std::string::npos) << dynamic;
        const std::string segments = run_to_end(Launch{.argv = {"readelf", "-l", "-W", path}}).out;
        EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos);
        const std::string symbols = run_to_end(Launch{.argv = {"readelf", "--dyn-syms", "-W", path}}).out;
        EXPECT_NE(symbols.find(" __stack_chk_fail@"), std::string::npos);
        EXPECT_NE(symbols.find("_chk@GLIBC"), std::string::npos) << "no fortified call";
        const std::string sections = run_to_end(Launch{.argv = {"readelf", "-S", "-W", path}}).out;
        for (const char* section : {" .symtab ", " .debug_info ", " .comment ", " .note "})
            EXPECT_EQ(sections.find(section), std::string::npos) << section;
    }
}

TEST_F(DebianPackage, LintianFindsNoErrorAndNoWarning)
{
    if (!program_available("lintian"))
        GTEST_SKIP() << "lintian is not installed";
    const ProcessRun run = run_to_end(Launch{.argv = {"lintian", "--fail-on", "error,warning", package.string()}});
    EXPECT_TRUE(exited_with_0(run)) << run.out << run.err;
    EXPECT_EQ(count_of(run.out, "E: "), 0) << run.out;
    EXPECT_EQ(count_of(run.out, "W: "), 0) << run.out;
}

// A source file: code, build rules, man pages, or a script.
bool is_source(const fs::path& path)
{
    for (const char* extension : {".cc", ".h", ".cmake", ".py", ".1", ".3"}) {
        if (path.extension() == extension)
            return true;
    }
    const std::string name = path.filename().string();
    return name == "CMakeLists.txt" || name == "Makefile" || read_file(path).starts_with("#!");
}

// Recorded runs and fuzz seeds are data; build folders are made.
bool holds_no_source(const fs::path& folder, const fs::path& source)
{
    return folder == source / ".git" || folder == source / "tests/fixtures" || folder == source / "fuzz/seeds" ||
           (folder.parent_path() == source && folder.filename().string().starts_with("build"));
}

TEST(Licence, EverySourceFileStartsWithItsSpdxLine)
{
    const fs::path source(VANTREL_SOURCE_DIR);
    int checked = 0;
    for (auto entry = fs::recursive_directory_iterator(source); entry != fs::recursive_directory_iterator();
         ++entry) {
        if (entry->is_directory() && holds_no_source(entry->path(), source))
            entry.disable_recursion_pending();
        if (!entry->is_regular_file() || !is_source(entry->path()))
            continue;
        const std::string text = read_file(entry->path());
        const std::string first_lines = text.substr(0, text.find('\n', text.find('\n') + 1));
        EXPECT_NE(first_lines.find("SPDX-License-Identifier: MIT"), std::string::npos) << entry->path();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DebianPackage, TesterRunsFromTheUnpackedPackageWithItsFlacPlugin)
{
    const fs::path root = unpacked();
    const fs::path bin = root / "usr/bin";
    // A later figure of flac's, after its backspaces: the first names the
    // file, and the tester shows one report a poll.
    const ProcessRun run = run_until_reports(
        Launch{.argv = {(bin / "Vantrel_plugin_tester").string(), "printf '42%% complete, ratio=0.481'",
                        (bin / "Vantrel_plugin-flac").string()}},
        1);
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.42}) << run.out << run.err;
    if (!program_available("man"))
        GTEST_SKIP() << "man is not installed, so the packaged man page goes unread";
    const ProcessRun page =
        run_to_end(Launch{.argv = {"man", "-l", (root / "usr/share/man/man1/Vantrel_plugin-flac.1.gz").string()}});
    EXPECT_NE(page.out.find("Vantrel_plugin-flac - "), std::string::npos) << page.out << page.err;
}

} // namespace
