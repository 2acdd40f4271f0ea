// SPDX-License-Identifier: MIT
// libvantrel as a host developer gets it: installed by cmake --install or
// from its Debian packages, a small host built with pkg-config and with
// find_package(Vantrel), and run.
#include "process_harness.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool exited_with_0(const ProcessRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

class Installed : public testing::Test {
protected:
    // Runs `command` in the scratch folder; fails the test when it fails.
    void shell(const std::string& command)
    {
        // Each command builds or packs the kit, or builds a host against it.
        const ProcessRun run = run_to_end(Launch{.shell = command, .directory = scratch.string()}, BUILD_PATIENCE);
        ASSERT_TRUE(exited_with_0(run)) << command << "\n" << run.out << run.err;
    }

    // Builds examples/host.c both ways against the kit under `prefix` and
    // runs each host with an encoder that ends at once.
    void build_hosts(const fs::path& prefix)
    {
        const std::string host = std::string(VANTREL_SOURCE_DIR) + "/examples/host.c";
        const fs::path pc_dir = fs::path(prefix) / VANTREL_LIBDIR / "pkgconfig";
        // A sanitized build installs sanitized libraries, which a host must
        // link with the sanitizers' runtimes.
        const std::string flags = VANTREL_HOST_FLAGS;
        shell("cc -std=c99 -Wall -Werror " + flags + " -o host-pc " + host + " $(PKG_CONFIG_PATH=" + pc_dir.string() +
              " pkg-config --cflags --libs vantrel)");
        std::ofstream(scratch / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.16)\n"
                                                     "project(host C)\n"
                                                     "find_package(Vantrel 0.1 REQUIRED)\n"
                                                     "add_executable(host-cmake "
                                                  << host
                                                  << ")\n"
                                                     "target_link_libraries(host-cmake PRIVATE Vantrel::vantrel)\n"
                                                     "add_executable(host-static "
                                                  << host
                                                  << ")\n"
                                                     "target_link_libraries(host-static PRIVATE Vantrel::vantrel_static)\n";
        shell("cmake -S . -B b -DCMAKE_PREFIX_PATH=" + prefix.string() + " '-DCMAKE_C_FLAGS=" + flags +
              "' >/dev/null && cmake --build b >/dev/null");
        // A host that links the static library finds the table from its own
        // place, as the kit's programs do.
        fs::copy_file(scratch / "b/host-static", prefix / "bin/host-static");
        const std::string environment = "LD_LIBRARY_PATH=" + (prefix / VANTREL_LIBDIR).string() +
                                        " PATH=" + (prefix / "bin").string() + ":$PATH ";
        for (const std::string& built : {std::string("./host-pc"), std::string("b/host-cmake"), (prefix / "bin/host-static").string()})
            shell(environment + built + " flac --version >/dev/null");
    }
    TempFolder folder;
    const fs::path scratch = folder.path();
};

TEST_F(Installed, AHostBuildsWithPkgConfigAndFindPackage)
{
    for (const char* tool : {"cc", "pkg-config", "cmake"}) {
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    if (!program_available("flac"))
        GTEST_SKIP() << "flac is not installed";
    const fs::path prefix = scratch / "prefix";
    shell("flock " + shell_quote(INSTALL_LOCK) + " cmake --install " + std::string(VANTREL_BUILD_DIR) + " --prefix " + prefix.string() + " >/dev/null");
    ASSERT_TRUE(fs::exists(prefix / "share/vantrel/plugins"));
    build_hosts(prefix);
}

TEST_F(Installed, TheLibraryPackagesInstallAWorkingKitAndPassLintian)
{
    // cpack looks at the files it packs with `file`.
    for (const char* tool : {"cpack", "file", "dpkg", "cc", "pkg-config", "flac"}) {
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    shell("flock " + shell_quote(INSTALL_LOCK) + " cpack -G DEB --config " + std::string(VANTREL_BUILD_DIR) + "/CPackConfig.cmake -B packages >/dev/null");
    for (const char* package : {"vantrel", "libvantrel0", "libvantrel-dev"})
        shell("dpkg -x packages/" + std::string(package) + "_*.deb root");
    // The library holds its table and its runs' keeper: it needs nothing of
    // the programs' package, which needs the keeper of the library's.
    shell("! dpkg-deb -f packages/libvantrel0_*.deb Depends | grep -q 'vantrel ('");
    shell("dpkg-deb -c packages/libvantrel0_*.deb | grep -q ' ./usr/libexec/vantrel/vantrel-keeper$'");
    shell("dpkg-deb -f packages/vantrel_*.deb Depends | grep -q 'libvantrel0 (= '");
    build_hosts(scratch / "root/usr");
    if (!program_available("lintian"))
        GTEST_SKIP() << "lintian is not installed";
    shell("lintian --fail-on error,warning packages/libvantrel0_*.deb packages/libvantrel-dev_*.deb");
}

} // namespace
