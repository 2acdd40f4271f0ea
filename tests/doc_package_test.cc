// SPDX-License-Identifier: MIT
// The Debian package that `cpack -G DEB` makes of this build: its control
// fields and contents, and the tester run from a scratch root that dpkg -x
// unpacked it into, with the FLAC plugin from the package.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr auto PACKAGING_TIME = milliseconds(60000);
constexpr auto QUERY_TIME = milliseconds(10000);
constexpr auto TESTER_RUN = milliseconds(1700);

const char* const PROGRAMS[] = {"Vantrel_plugin_tester", "Vantrel_plugin-flac", "Vantrel_plugin-musepack",
                                "Vantrel_plugin-toolame",
                                "Vantrel_plugin-lame", "Vantrel_plugin-oggenc", "Vantrel_plugin-opusenc",
                                "Vantrel_plugin-twolame", "Vantrel_plugin-wavpack"};

bool exited_with_0(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

class DebianPackage : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg"}) {
            if (!program_available(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        std::string pattern = (fs::temp_directory_path() / "vantrel-package-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        // Packaged in the scratch folder, so the build folder stays as it is.
        const ProcessRun made = run_process({"/usr/bin/env", "cpack", "-G", "DEB", "--config",
                                             std::string(VANTREL_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                             scratch.string()},
                                            PACKAGING_TIME);
        ASSERT_TRUE(exited_with_0(made)) << made.out << made.err;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
            if (entry.path().extension() == ".deb")
                package = entry.path();
        }
        ASSERT_FALSE(package.empty()) << made.out;
    }
    void TearDown() override
    {
        if (!scratch.empty())
            fs::remove_all(scratch);
    }
    std::string dpkg_deb(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/env", "dpkg-deb"};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessRun run = run_process(argv, QUERY_TIME);
        EXPECT_TRUE(exited_with_0(run)) << run.err;
        return run.out;
    }
    fs::path scratch;
    fs::path package;
};

TEST_F(DebianPackage, NamesItsMaintainerAndTheLibrariesItNeeds)
{
    EXPECT_EQ(dpkg_deb({"-f", package.string(), "Package"}), "vantrel\n");
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Maintainer"}).find('@'), std::string::npos);
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Description"}).find("audio encoders"), std::string::npos);
    EXPECT_NE(dpkg_deb({"-f", package.string(), "Depends"}).find("libc6"), std::string::npos);
}

TEST_F(DebianPackage, HoldsTheFourProgramsAndTheirManPages)
{
    const std::string contents = dpkg_deb({"--contents", package.string()});
    for (const char* program : PROGRAMS) {
        EXPECT_NE(contents.find("./usr/bin/" + std::string(program) + "\n"), std::string::npos) << program;
        EXPECT_NE(contents.find("./usr/share/man/man1/" + std::string(program) + ".1.gz\n"), std::string::npos)
            << program;
    }
}

TEST_F(DebianPackage, TesterRunsFromTheUnpackedPackageWithItsFlacPlugin)
{
    const fs::path root = scratch / "root";
    const ProcessRun unpacked =
        run_process({"/usr/bin/env", "dpkg", "-x", package.string(), root.string()}, QUERY_TIME);
    ASSERT_TRUE(exited_with_0(unpacked)) << unpacked.err;
    const fs::path bin = root / "usr/bin";
    const ProcessRun run =
        run_process({(bin / "Vantrel_plugin_tester").string(), "printf 'album.wav: 42%% complete, ratio=0.481'",
                     (bin / "Vantrel_plugin-flac").string()},
                    TESTER_RUN);
    EXPECT_EQ(decoded_progress(run.out), std::vector<double>{0.42}) << run.out << run.err;
    if (!program_available("man"))
        return;
    const ProcessRun page = run_process(
        {"/usr/bin/env", "man", "-l", (root / "usr/share/man/man1/Vantrel_plugin-flac.1.gz").string()}, QUERY_TIME);
    EXPECT_NE(page.out.find("Vantrel_plugin-flac - "), std::string::npos) << page.out << page.err;
}

} // namespace
