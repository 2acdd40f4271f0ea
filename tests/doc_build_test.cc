// SPDX-License-Identifier: MIT
// The build as README.md describes it for a machine without the test tools:
// with GoogleTest hidden, configuring says the tests are off and why, and
// the build still makes the four programs.
#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool exited_with_0(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

TEST(BuildWithoutGoogleTest, MakesTheProgramsAndSaysTheTestsAreOff)
{
    const TempFolder scratch;
    const fs::path folder = scratch.path();
    const ProcessRun configured = run_to_end(Launch{
        .argv = {VANTREL_CMAKE, "-S", VANTREL_SOURCE_DIR, "-B", folder.string(), "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"}},
        BUILD_PATIENCE);
    const ProcessRun built = run_to_end(Launch{.argv = {VANTREL_CMAKE, "--build", folder.string(), "-j", "4"}}, BUILD_PATIENCE);
    const bool tests_configured = fs::exists(folder / "tests");
    std::vector<std::string> missing;
    for (const char* program : {"tester/Vantrel_plugin_tester", "plugins/Vantrel_plugin-flac",
                                "plugins/Vantrel_plugin-musepack", "plugins/Vantrel_plugin-toolame"}) {
        if (!fs::exists(folder / program))
            missing.push_back(program);
    }

    ASSERT_TRUE(exited_with_0(configured)) << configured.out << configured.err;
    EXPECT_NE(configured.out.find("Tests are off: GoogleTest was not found"), std::string::npos) << configured.out;
    EXPECT_FALSE(tests_configured);
    EXPECT_TRUE(exited_with_0(built)) << built.out << built.err;
    EXPECT_EQ(missing, std::vector<std::string>{});
}

} // namespace
