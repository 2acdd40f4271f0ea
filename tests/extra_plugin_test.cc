// SPDX-License-Identifier: MIT
// A plugin added through one registry row: a scratch build of the kit given
// the toy plugin's registry file (tests/fixtures/toy_plugin) builds it into
// the plugins' program, installs its link and man page, puts its encoders in
// the library's own table, tests it, and, with clang, fuzzes it. Only the
// targets each check needs are built.
#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// WEXITSTATUS means something only when WIFEXITED holds, so the order matters: a run ended by a
// signal counts as failed.
bool exited_with_0(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// GoogleTest makes a new fixture object for each test, so each test configures its own build tree,
// and the two sets of CMake options never meet in one cache.
class ExtraPlugin : public testing::Test {
protected:
    // Configures the source tree in `build` with the toy's registry file and
    // `options`, and builds `targets`.
    void build_with_toy(const std::vector<std::string>& options, const std::vector<std::string>& targets)
    {
        std::vector<std::string> configure = {VANTREL_CMAKE, "-S", VANTREL_SOURCE_DIR, "-B", build.string(),
                                              "-DVANTREL_EXTRA_REGISTRY=" + fixture_path("toy_plugin/registry"),
                                              "-DVANTREL_WERROR=ON"};
        configure.insert(configure.end(), options.begin(), options.end());
        const ProcessRun configured = run_to_end(Launch{.argv = configure}, BUILD_PATIENCE);
        // A fatal assertion leaves only this method, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop there too.
        ASSERT_TRUE(exited_with_0(configured)) << configured.out << configured.err;
        std::vector<std::string> compile = {VANTREL_CMAKE, "--build", build.string(), "-j", VANTREL_BUILD_JOBS, "--target"};
        // --target takes every name that follows it, so the targets must stay last on the command
        // line.
        compile.insert(compile.end(), targets.begin(), targets.end());
        const ProcessRun built = run_to_end(Launch{.argv = compile}, BUILD_PATIENCE);
        ASSERT_TRUE(exited_with_0(built)) << built.out << built.err;
    }
    // Runs in the scratch folder, which is why host.c and ./host can be named without a path
    // below.
    ProcessRun shell(const std::string& command)
    {
        return run_to_end(Launch{.shell = command, .directory = scratch.path().string()});
    }
    const TempFolder scratch;
    // Initialised from scratch, so it must stay declared after it.
    const fs::path build = scratch.path() / "build";
};

TEST_F(ExtraPlugin, IsBuiltInstalledTabledAndTested)
{
    if (!program_available("cc"))
        GTEST_SKIP() << "cc is not installed";
    ASSERT_NO_FATAL_FAILURE(build_with_toy({"-DCMAKE_BUILD_TYPE=Debug"},
                                           {"vantrel_link_toy", "toy_tests", "vantrel", "vantrel_man_pages"}));

    // Its own test, found by CTest.
    const ProcessRun tested = run_to_end(Launch{.argv = {"ctest", "--test-dir", build.string(), "-R", "^ToyPlugin\\.",
                                                         "--no-tests=error", "--output-on-failure"}});
    // With --no-tests=error a pattern that matches no test fails here instead of passing on an
    // empty selection.
    EXPECT_TRUE(exited_with_0(tested)) << tested.out << tested.err;

    // Installed as the kit's plugins are: a link to the one program, and its page.
    const fs::path prefix = scratch.path() / "prefix";
    // cmake -P runs an install script without building anything, so whatever these two scripts
    // install must be among the targets built above. The prefix has to be defined before -P to
    // reach the script.
    for (const char* folder : {"plugins", "doc"}) {
        const ProcessRun installed = shell(std::string(VANTREL_CMAKE) + " -DCMAKE_INSTALL_PREFIX=" + prefix.string() +
                                           " -P " + (build / folder / "cmake_install.cmake").string());
        ASSERT_TRUE(exited_with_0(installed)) << installed.out << installed.err;
    }
    const fs::path program = prefix / "bin/Vantrel_plugin-toy";
    ASSERT_TRUE(fs::is_symlink(program));
    // The target is relative to the link's own folder: from prefix/bin it leads to
    // prefix/libexec/vantrel.
    EXPECT_EQ(fs::read_symlink(program), "../libexec/vantrel/vantrel-plugin");
    EXPECT_TRUE(fs::exists(prefix / "share/man/man1/Vantrel_plugin-toy.1.gz"));
    const ProcessRun version = run_to_end(Launch{.argv = {program.string(), "--version"}});
    EXPECT_TRUE(version.out.starts_with("Vantrel_plugin-toy ")) << version.out << version.err;
    // The shell's printf turns %% into one percent sign and \\r into a carriage return, so the
    // plugin reads 10%, 42% and done. They come in one burst, and only the closing 1.0 is
    // expected, with no line for 0.10 or 0.42.
    const ProcessRun followed = shell("printf '10%%\\r42%%\\rdone\\n' | " + shell_quote(program.string()));
    EXPECT_EQ(followed.out, "[P 1.000000]\n");
    const ProcessRun help = run_to_end(Launch{.argv = {program.string(), "--help"}});
    EXPECT_NE(help.out.find("Reads the console output of toy 1.0 "), std::string::npos) << help.out;

    // In the library's own table, with no table file beside it.
    fs::remove(build / "share/vantrel/plugins");
    // The stream is a temporary, closed at the end of this statement, so the source is complete on
    // disk before cc reads it.
    std::ofstream(scratch.path() / "host.c") << "#include <vantrel.h>\n#include <stdio.h>\n"
                                                "int main(void) {\n"
                                                "    struct vantrel_plugin p;\n"
                                                "    const char *argv[VANTREL_PLUGIN_WORDS];\n"
                                                "    if (vantrel_plugin_find(NULL, \"toyenc\", &p) != 0 ||\n"
                                                "        vantrel_plugin_argv(&p, argv, VANTREL_PLUGIN_WORDS) != 0)\n"
                                                "        return 1;\n"
                                                "    printf(\"%s %g\\n\", argv[0], p.interval);\n"
                                                "    return 0;\n"
                                                "}\n";
    const std::string libraries = (build / VANTREL_LIBDIR).string();
    // The library lies in the build tree, outside the loader's usual folders, so the host needs
    // LD_LIBRARY_PATH to start.
    const ProcessRun host = shell("cc -std=c99 " VANTREL_HOST_FLAGS " -I " VANTREL_SOURCE_DIR "/include -I " +
                                  (build / "include").string() + " -o host host.c -L " + libraries +
                                  " -lvantrel && LD_LIBRARY_PATH=" + libraries + " ./host");
    // Covers every step before it: a failed compile stops the && chain, and a failed lookup
    // returns 1 before printing, so either leaves the output empty.
    EXPECT_EQ(host.out, "Vantrel_plugin-toy 0.25\n") << host.err;
}

TEST_F(ExtraPlugin, IsFuzzed)
{
    if (!program_available("clang++"))
        GTEST_SKIP() << "clang++ is not installed";
    ASSERT_NO_FATAL_FAILURE(build_with_toy({"-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                                            "-DVANTREL_FUZZ=ON", "-DVANTREL_TESTS=OFF"},
                                           {"toy_fuzz"}));
    // -runs ends the fuzzer after 20000 inputs, where it would otherwise go on until it found a
    // failure; -max_len keeps each input to 512 bytes.
    const ProcessRun fuzzed = shell(shell_quote((build / "fuzz/toy_fuzz").string()) + " -runs=20000 -max_len=512");
    EXPECT_TRUE(exited_with_0(fuzzed)) << fuzzed.err;
    // libFuzzer logs to standard error; this line shows that the full count was reached.
    EXPECT_NE(fuzzed.err.find("Done 20000 runs"), std::string::npos) << fuzzed.err;
}

} // namespace
