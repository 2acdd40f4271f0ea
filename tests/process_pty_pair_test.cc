// SPDX-License-Identifier: MIT
#include "process_harness.h"
#include "pty_pair.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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
    // Writes an empty regular file, which opens read-write. Opening with "w" fails on a directory,
    // so a node must be made free before a busy node of the same name is asked for. The assertion
    // ends this helper alone, and the calling test runs on.
    void make_free(const std::string& node)
    {
        FILE* file = std::fopen((dir / node).c_str(), "w");
        ASSERT_NE(file, nullptr) << node;
        std::fclose(file);
    }
    // Leaves a node that is already there as it is.
    void make_busy(const std::string& node)
    {
        std::error_code ignored;
        if (!fs::exists(dir / node, ignored))
            fs::create_directory(dir / node, ignored);
    }

    // The node name of `fd`, found by its inode among the fake nodes.
    std::string node_of(int fd)
    {
        // A lookup that fails gives "?", which equals no node name, so it shows up as a mismatch
        // in the caller's comparison.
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

    // Members are initialised in declaration order, so the folder must stand before `dir`, which
    // takes its path.
    TempFolder devices;
    const fs::path dir = devices.path();
};

struct SearchCase {
    const char* what;
    std::vector<std::string> free_nodes;
    std::vector<std::string> busy_nodes;
    const char* expected_master; // nullptr: no pair
};

// Gives the sixteen master names of one bank, ptyp0 to ptypf for 'p'. No slave names are among
// them, so making a bank busy leaves it without slaves.
std::vector<std::string> whole_bank(char bank)
{
    std::vector<std::string> nodes;
    for (char unit : std::string_view("0123456789abcdef"))
        nodes.push_back(std::string("pty") + bank + unit);
    return nodes;
}

std::vector<std::string> with(std::vector<std::string> nodes, std::vector<std::string> more)
{
    nodes.insert(nodes.end(), more.begin(), more.end());
    return nodes;
}

// Sixteen banks of sixteen units make 256 master names, from ptyp0 to ptyTf.
std::vector<std::string> all_banks()
{
    std::vector<std::string> nodes;
    for (char bank : std::string_view("pqrstuvwxyzPQRST"))
        nodes = with(nodes, whole_bank(bank));
    return nodes;
}

// GoogleTest finds this by argument type and prints the case's description instead of its raw
// bytes.
void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.what;
}

class PtySearch : public FakeDeviceDir, public testing::WithParamInterface<SearchCase> {};

TEST_P(PtySearch, OpensTheFirstFreePairInSearchOrder)
{
    const SearchCase& c = GetParam();
    // Free nodes come first because the busy list may name them again. With "digits before
    // letters", ptypa is made a file, and whole_bank('p') then turns only the other fifteen units
    // into directories.
    for (const auto& node : c.free_nodes)
        make_free(node);
    for (const auto& node : c.busy_nodes)
        make_busy(node);
    PtyPair pair;
    const int result = open_bsd_pty_pair(dir.string(), &pair);
    if (c.expected_master == nullptr) {
        EXPECT_EQ(result, -1) << c.what;
        return;
    }
    ASSERT_EQ(result, 0) << c.what;
    // The slave's name differs from the master's in its first letter alone: ptyp1 pairs with
    // ttyp1.
    std::string expected_slave = c.expected_master;
    expected_slave[0] = 't';
    EXPECT_EQ(node_of(pair.master), c.expected_master) << c.what;
    EXPECT_EQ(node_of(pair.slave), expected_slave) << c.what;
    close_pty_pair(&pair);
}

// A busy bank and a missing one differ. With bank p busy, the search goes on to ptyq0, but when
// ptyq0 does not exist it stops there and never reaches ptyr0, though that pair is free.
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
    // Made before the busy nodes, so that ptyTf, the last of the 256 names, stays a file while the
    // other 255 become directories.
    make_free("ptyTf");
    make_free("ttyTf");
    for (const auto& node : all_banks())
        make_busy(node);
    PtyPair pair;
    ASSERT_EQ(open_bsd_pty_pair(dir.string(), &pair), 0);
    EXPECT_EQ(node_of(pair.master), "ptyTf");
    close_pty_pair(&pair);
}

TEST_F(FakeDeviceDir, MasterWhoseSlaveFailsIsClosedAgain)
{
    make_free("ptyp0");
    make_busy("ttyp0");
    make_free("ptyp1");
    make_free("ttyp1");
    // POSIX gives out the lowest unused descriptor, so this number is the one the next open gets.
    // If it is 3, the master of unit 0 takes 3 and must give it back when its slave fails; ptyp1
    // then gets 3 and ttyp1 gets 4. A leaked master would push both up.
    const int lowest_free = dup(STDIN_FILENO);
    close(lowest_free);
    PtyPair pair;
    ASSERT_EQ(open_bsd_pty_pair(dir.string(), &pair), 0);
    EXPECT_EQ(pair.master, lowest_free) << "the master of unit 0 was left open";
    EXPECT_EQ(pair.slave, lowest_free + 1);
    close_pty_pair(&pair);
}

TEST_F(FakeDeviceDir, EverySearchStartsAfresh)
{
    make_free("ptyp0");
    make_free("ttyp0");
    make_free("ptyp1");
    make_free("ttyp1");
    std::array<PtyPair, 2> pairs;
    // The fake nodes are regular files and can be opened twice, so the second search finds ptyp0
    // again. One that remembered where it had stopped would give ptyp1.
    ASSERT_EQ(open_bsd_pty_pair(dir.string(), &pairs[0]), 0);
    ASSERT_EQ(open_bsd_pty_pair(dir.string(), &pairs[1]), 0);
    EXPECT_EQ(node_of(pairs[1].master), "ptyp0");
    for (PtyPair& pair : pairs)
        close_pty_pair(&pair);
}

// A static /dev may hold nodes that no driver answers: the search finds
// nothing that opens, and a Unix98 pair stands in.
TEST_F(FakeDeviceDir, NoBsdPairOpensSoUnix98IsUsed)
{
    // Bank p is busy and bank q is missing, which ends the BSD search without a pair.
    for (const auto& node : whole_bank('p'))
        make_busy(node);
    PtyPair pair;
    ProcessError error;
    ASSERT_EQ(open_pty_pair(dir.string(), WindowSize{24, 80}, &pair, &error), 0) << error.text.data();
    EXPECT_TRUE(isatty(pair.slave));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(ttyname(pair.slave)).rfind("/dev/pts/", 0), 0u) << ttyname(pair.slave);
    close_pty_pair(&pair);
}

TEST(PtyPair, TwoPairsOnThisSystemAreDistinctWorkingTerminalsOfTheGivenSize)
{
    std::array<PtyPair, 2> pairs;
    ProcessError error;
    ASSERT_EQ(open_pty_pair(BSD_PTY_DIR, WindowSize{33, 101}, &pairs[0], &error), 0) << error.text.data();
    ASSERT_EQ(open_pty_pair(BSD_PTY_DIR, WindowSize{24, 80}, &pairs[1], &error), 0) << error.text.data();
    EXPECT_TRUE(isatty(pairs[0].slave));
    // ttyname may reuse its buffer on the next call, so the first name is copied before the second
    // is asked for.
    const std::string first_name = ttyname(pairs[0].slave);
    EXPECT_NE(first_name, ttyname(pairs[1].slave));
    winsize window{};
    // Read after the second pair was opened with another size, so this also shows that the first
    // kept its own.
    ASSERT_EQ(ioctl(pairs[0].slave, TIOCGWINSZ, &window), 0);
    EXPECT_EQ(window.ws_row, 33);
    EXPECT_EQ(window.ws_col, 101);
    for (const PtyPair& pair : pairs) {
        for (int fd : {pair.master, pair.slave}) {
            // Equality with O_RDWR under this mask means open for both directions and blocking.
            // The next check wants the descriptor closed on exec.
            EXPECT_EQ(fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR);
            EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
        }
    }
    // Bytes written to the slave come out at the master after output processing, so these two
    // arrive as three.
    ASSERT_EQ(write(pairs[1].slave, "x\n", 2), 2);
    // The terminal may pass the echo on in more than one piece.
    std::string echoed;
    wait_until([&] {
        pollfd waiting{pairs[1].master, POLLIN, 0};
        std::array<char, 8> piece{};
        // The zero timeout keeps read from blocking when nothing has come. A failed read gives -1,
        // which is raised to 0 below because as a size it would be enormous.
        const ssize_t got = poll(&waiting, 1, 0) == 1 ? read(pairs[1].master, piece.data(), piece.size()) : 0;
        echoed.append(piece.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return echoed.size() >= 3;
    });
    EXPECT_EQ(echoed, "x\r\n") << "default terminal settings turn a newline into CR LF";
    for (PtyPair& pair : pairs)
        close_pty_pair(&pair);
}

// A process with no controlling terminal, such as a tester started from a
// script or a daemon, must not take a pair for its own.
TEST(PtyPair, OpensWithoutBecomingTheControllingTerminal)
{
    std::array<int, 2> report{-1, -1};
    ASSERT_EQ(pipe(report.data()), 0);
    const pid_t helper = fork();
    if (helper == 0) {
        PtyPair pair;
        ProcessError error;
        char verdict = 'f';
        // The forked child leads no process group, so setsid can succeed and leaves it without a
        // controlling terminal. Opening /dev/tty then fails with ENXIO unless opening the pair
        // gave the session one.
        if (setsid() >= 0 && open_pty_pair(BSD_PTY_DIR, WindowSize{24, 80}, &pair, &error) == 0)
            verdict = open("/dev/tty", O_RDWR) < 0 && errno == ENXIO ? 'n' : 'c';
        // _exit keeps the child from running the test program's exit handlers or flushing its
        // copied output buffers.
        _exit(write(report[1], &verdict, 1) == 1 ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies without a verdict makes the read below
    // return 0 instead of waiting forever, and the verdict stays '?'.
    close(report[1]);
    char verdict = '?';
    EXPECT_EQ(read(report[0], &verdict, 1), 1);
    close(report[0]);
    waitpid(helper, nullptr, 0);
    EXPECT_EQ(verdict, 'n') << "f: no pair opened, c: the pair became the controlling terminal";
}

} // namespace
