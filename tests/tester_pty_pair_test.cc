// SPDX-License-Identifier: MIT
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A stand-in for /dev: a regular file opens like a free node, a directory
// fails to open read-write like a busy one, a missing name is no node.
class FakeDeviceDir : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/vantrel-devXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A failed ASSERT in here returns from this helper only; the calling test carries on.
    void make_free(const std::string& node)
    {
        FILE* file = std::fopen((dir / node).c_str(), "w");
        ASSERT_NE(file, nullptr) << node;
        std::fclose(file);
    }
    // Leaves a node that is already there as it is.
    void make_busy(const std::string& node)
    {
        // With an error code passed in, neither call throws. The check for an existing node lets a
        // test create its free nodes first and then mark a whole bank busy around them.
        std::error_code ignored;
        if (!fs::exists(dir / node, ignored))
            fs::create_directory(dir / node, ignored);
    }

    // The node name of `fd`, found by its inode among the fake nodes.
    std::string node_of(int fd)
    {
        // A descriptor does not carry its name, so the file is recognised by inode. That is enough
        // because the fake nodes all lie in one directory. The "?" given on failure matches no
        // node name, so a comparison with it fails.
        struct stat opened {};
        if (fstat(fd, &opened) != 0)
            return "?";
        for (const auto& entry : fs::directory_iterator(dir)) {
            struct stat candidate {};
            if (stat(entry.path().c_str(), &candidate) == 0 && candidate.st_ino == opened.st_ino)
                return entry.path().filename();
        }
        return "?";
    }

    fs::path dir;
};

struct SearchCase {
    const char* what;
    std::vector<std::string> free_nodes;
    std::vector<std::string> busy_nodes;
    const char* expected_master; // nullptr: no pair
};

// The 16 masters of one bank, from "ptyp0" to "ptypf" for bank p; slaves are not included.
std::vector<std::string> whole_bank(char bank)
{
    std::vector<std::string> nodes;
    for (char unit : std::string_view("0123456789abcdef"))
        nodes.push_back(std::string("pty") + bank + unit);
    return nodes;
}

// Both lists are taken by value, so the caller's own lists stay as they were.
std::vector<std::string> with(std::vector<std::string> nodes, std::vector<std::string> more)
{
    nodes.insert(nodes.end(), more.begin(), more.end());
    return nodes;
}

// 16 banks of 16 units, 256 masters in all.
std::vector<std::string> all_banks()
{
    std::vector<std::string> nodes;
    for (char bank : std::string_view("pqrstuvwxyzPQRST"))
        nodes = with(nodes, whole_bank(bank));
    return nodes;
}

void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.what;
}

// FakeDeviceDir is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PtySearch : public FakeDeviceDir, public testing::WithParamInterface<SearchCase> {};

TEST_P(PtySearch, OpensTheFirstFreePairInSearchOrder)
{
    const SearchCase& c = GetParam();
    // Free nodes must be made before busy ones: "digits before letters" lists ptypa as free and
    // also as part of the busy bank p, and whichever is made first stays.
    for (const auto& node : c.free_nodes)
        make_free(node);
    for (const auto& node : c.busy_nodes)
        make_busy(node);
    int master = -1, slave = -1;
    const int result = find_bsd_pty_pair(dir.string(), &master, &slave);
    if (c.expected_master == nullptr) {
        EXPECT_EQ(result, -1) << c.what;
        return;
    }
    ASSERT_EQ(result, 0) << c.what;
    // A slave has its master's name with the first letter changed, so "ptyp0" gives "ttyp0".
    std::string expected_slave = c.expected_master;
    expected_slave[0] = 't';
    EXPECT_EQ(node_of(master), c.expected_master) << c.what;
    EXPECT_EQ(node_of(slave), expected_slave) << c.what;
    close(master);
    close(slave);
}

// In "slave that will not open", ptyp0 opens but ttyp0 is a directory, so the search goes on to
// unit 1. In "missing bank ends the search", bank p is busy and bank q has no nodes, so the free
// pair in bank r is not reached.
const SearchCase SEARCH_CASES[] = {
    {"first unit free", {"ptyp0", "ttyp0", "ptyp1", "ttyp1"}, {}, "ptyp0"},
    {"busy master skipped", {"ptyp1", "ttyp1"}, {"ptyp0"}, "ptyp1"},
    {"slave that will not open", {"ptyp0", "ptyp1", "ttyp1"}, {"ttyp0"}, "ptyp1"},
    {"digits before letters", {"ptypa", "ttypa"}, whole_bank('p'), "ptypa"},
    {"next bank", {"ptyq0", "ttyq0"}, whole_bank('p'), "ptyq0"},
    {"missing bank ends the search", {"ptyr0", "ttyr0"}, whole_bank('p'), nullptr},
    {"no nodes at all", {}, {}, nullptr},
    {"every unit busy", {}, all_banks(), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, PtySearch, testing::ValuesIn(SEARCH_CASES));

TEST_F(FakeDeviceDir, LastBankIsSearchedAfterAllOthersAreBusy)
{
    // Bank T and unit f come last in the search order, so the other 255 masters are all busy
    // before this one.
    make_free("ptyTf");
    make_free("ttyTf");
    for (const auto& node : all_banks())
        make_busy(node);
    int master = -1, slave = -1;
    ASSERT_EQ(find_bsd_pty_pair(dir.string(), &master, &slave), 0);
    EXPECT_EQ(node_of(master), "ptyTf");
    close(master);
    close(slave);
}

TEST_F(FakeDeviceDir, MasterWhoseSlaveFailsIsClosedAgain)
{
    make_free("ptyp0");
    make_busy("ttyp0");
    make_free("ptyp1");
    make_free("ttyp1");
    // dup gives the lowest free descriptor number, and closing it at once frees that number for
    // the next open.
    const int lowest_free = dup(STDIN_FILENO);
    close(lowest_free);
    int master = -1, slave = -1;
    ASSERT_EQ(find_bsd_pty_pair(dir.string(), &master, &slave), 0);
    // If unit 0's master were still open it would hold this number, and the master of unit 1 would
    // get a higher one.
    EXPECT_EQ(master, lowest_free) << "the master of unit 0 was left open";
    EXPECT_EQ(slave, lowest_free + 1);
    close(master);
    close(slave);
}

TEST_F(FakeDeviceDir, EverySearchStartsAfresh)
{
    make_free("ptyp0");
    make_free("ttyp0");
    make_free("ptyp1");
    make_free("ttyp1");
    int masters[2], slaves[2];
    ASSERT_EQ(find_bsd_pty_pair(dir.string(), &masters[0], &slaves[0]), 0);
    ASSERT_EQ(find_bsd_pty_pair(dir.string(), &masters[1], &slaves[1]), 0);
    // Regular files can be opened again while in use, so a fresh search finds ptyp0 a second time;
    // one that went on from the last position would give ptyp1.
    EXPECT_EQ(node_of(masters[1]), "ptyp0");
    for (int fd : {masters[0], slaves[0], masters[1], slaves[1]})
        close(fd);
}

TEST(PtyPair, TwoPairsOnThisSystemAreDistinctWorkingTerminals)
{
    int masters[2], slaves[2];
    ASSERT_EQ(find_pty_pair(&masters[0], &slaves[0]), 0);
    // The first pair is still open here, so the second search has to find another terminal.
    ASSERT_EQ(find_pty_pair(&masters[1], &slaves[1]), 0);
    EXPECT_TRUE(isatty(slaves[0]));
    // ttyname returns a static buffer that its next call may overwrite, so the first name is
    // copied into a string.
    const std::string first_name = ttyname(slaves[0]);
    EXPECT_NE(first_name, ttyname(slaves[1]));
    // The mask keeps the access mode and the non-blocking flag; O_RDWR alone means open for both
    // directions and still blocking.
    for (int fd : {masters[0], slaves[0], masters[1], slaves[1]})
        EXPECT_EQ(fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR);

    ASSERT_EQ(write(slaves[1], "x\n", 2), 2);
    // The zeroed buffer ends the 3 bytes read with a null, which the string comparison needs.
    char echoed[8] = {};
    EXPECT_EQ(read(masters[1], echoed, sizeof echoed), 3);
    EXPECT_STREQ(echoed, "x\r\n") << "default terminal settings turn a newline into CR LF";
    for (int fd : {masters[0], slaves[0], masters[1], slaves[1]})
        close(fd);
}

} // namespace
