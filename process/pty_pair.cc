// SPDX-License-Identifier: MIT
#include "pty_pair.h"

#include "eintr.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// No end may become the controlling terminal of a process that has none (the
// tester started from a script, say), and no child may inherit one.
constexpr int PTY_OPEN_FLAGS = O_RDWR | O_NOCTTY | O_CLOEXEC;

constexpr std::string_view BSD_NODE_TEMPLATE = "/ptyXX";
constexpr std::string_view BANK_LETTERS = "pqrstuvwxyzPQRST";
constexpr std::string_view UNIT_CHARACTERS = "0123456789abcdef";

// A node name such as /dev/ptyp0, with the offsets of the characters that
// the search changes: the p of pty (t for the slave), the bank, the unit.
struct NodeName {
    std::array<char, 256> path{};
    size_t kind = 0;
    size_t bank = 0;
    size_t unit = 0;
};

[[nodiscard]] int make_node_name(std::string_view bsd_dir, NodeName* name)
{
    if (bsd_dir.size() + BSD_NODE_TEMPLATE.size() >= name->path.size())
        return -1;
    bsd_dir.copy(name->path.data(), bsd_dir.size());
    BSD_NODE_TEMPLATE.copy(name->path.data() + bsd_dir.size(), BSD_NODE_TEMPLATE.size());
    name->path[bsd_dir.size() + BSD_NODE_TEMPLATE.size()] = '\0';
    name->kind = bsd_dir.size() + 1;
    name->bank = bsd_dir.size() + 4;
    name->unit = bsd_dir.size() + 5;
    return 0;
}

// Points `name` at unit 0 of `bank`, the node whose presence shows the bank.
void point_at_bank(NodeName* name, char bank)
{
    name->path[name->bank] = bank;
    name->path[name->unit] = UNIT_CHARACTERS[0];
}

[[nodiscard]] bool node_exists(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0;
}

[[nodiscard]] int open_pty_end(const char* path)
{
    return retry_on_eintr([path] { return open(path, PTY_OPEN_FLAGS); });
}

// Tries the unit that `name` points at; closes the master again when its
// slave will not open.
[[nodiscard]] int open_unit(NodeName* name, PtyPair* pair)
{
    name->path[name->kind] = 'p';
    const int master = open_pty_end(name->path.data());
    if (master < 0)
        return -1;
    name->path[name->kind] = 't';
    const int slave = open_pty_end(name->path.data());
    name->path[name->kind] = 'p';
    if (slave < 0) {
        close(master);
        return -1;
    }
    pair->master = master;
    pair->slave = slave;
    return 0;
}

// Opens the slave of a Unix98 master that grantpt and unlockpt have readied.
[[nodiscard]] int open_unix98_slave(int master, ProcessError* error)
{
    if (grantpt(master) != 0) {
        set_process_error(error, "grantpt", errno);
        return -1;
    }
    if (unlockpt(master) != 0) {
        set_process_error(error, "unlockpt", errno);
        return -1;
    }
    // ptsname_r, not ptsname: many runs may open pairs on many threads.
    std::array<char, 128> name{};
    const int failure = ptsname_r(master, name.data(), name.size());
    if (failure != 0) {
        set_process_error(error, "ptsname_r", failure);
        return -1;
    }
    const int slave = open_pty_end(name.data());
    if (slave < 0)
        set_process_error(error, "open", errno);
    return slave;
}

} // namespace

int open_bsd_pty_pair(std::string_view bsd_dir, PtyPair* pair)
{
    NodeName name;
    if (make_node_name(bsd_dir, &name) != 0)
        return -1;
    for (const char bank : BANK_LETTERS) {
        point_at_bank(&name, bank);
        if (!node_exists(name.path.data()))
            return -1;
        for (const char unit : UNIT_CHARACTERS) {
            name.path[name.unit] = unit;
            if (open_unit(&name, pair) == 0)
                return 0;
        }
    }
    return -1;
}

int open_unix98_pty_pair(PtyPair* pair, ProcessError* error)
{
    const int master = retry_on_eintr([] { return posix_openpt(PTY_OPEN_FLAGS); });
    if (master < 0) {
        set_process_error(error, "posix_openpt", errno);
        return -1;
    }
    const int slave = open_unix98_slave(master, error);
    if (slave < 0) {
        close(master);
        return -1;
    }
    pair->master = master;
    pair->slave = slave;
    return 0;
}

int set_window_size(int fd, WindowSize size, ProcessError* error)
{
    winsize window{};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    if (retry_on_eintr([fd, &window] { return ioctl(fd, TIOCSWINSZ, &window); }) != 0) {
        set_process_error(error, "ioctl TIOCSWINSZ", errno);
        return -1;
    }
    return 0;
}

int open_pty_pair(std::string_view bsd_dir, WindowSize size, PtyPair* pair, ProcessError* error)
{
    // Current Linux kernels have no BSD-style nodes, and a static /dev may
    // hold nodes that no driver answers: whenever no BSD pair opens, Unix98.
    if (open_bsd_pty_pair(bsd_dir, pair) != 0 && open_unix98_pty_pair(pair, error) != 0)
        return -1;
    if (set_window_size(pair->master, size, error) != 0) {
        close_pty_pair(pair);
        return -1;
    }
    return 0;
}

void close_pty_pair(PtyPair* pair)
{
    for (int* end : {&pair->master, &pair->slave}) {
        if (*end >= 0)
            close(*end);
        *end = -1;
    }
}
