// SPDX-License-Identifier: MIT
#include "pty_pair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view BSD_DEVICE_DIR = "/dev";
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

[[nodiscard]] int make_node_name(std::string_view device_dir, NodeName* name)
{
    if (device_dir.size() + BSD_NODE_TEMPLATE.size() >= name->path.size())
        return -1;
    device_dir.copy(name->path.data(), device_dir.size());
    BSD_NODE_TEMPLATE.copy(name->path.data() + device_dir.size(), BSD_NODE_TEMPLATE.size());
    name->path[device_dir.size() + BSD_NODE_TEMPLATE.size()] = '\0';
    name->kind = device_dir.size() + 1;
    name->bank = device_dir.size() + 4;
    name->unit = device_dir.size() + 5;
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

[[nodiscard]] int open_read_write(const char* path)
{
    int fd = -1;
    do {
        fd = open(path, O_RDWR);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Tries the unit that `name` points at; closes the master again when its
// slave will not open.
[[nodiscard]] int open_unit(NodeName* name, int* master, int* slave)
{
    name->path[name->kind] = 'p';
    const int master_fd = open_read_write(name->path.data());
    if (master_fd < 0)
        return -1;
    name->path[name->kind] = 't';
    const int slave_fd = open_read_write(name->path.data());
    name->path[name->kind] = 'p';
    if (slave_fd < 0) {
        close(master_fd);
        return -1;
    }
    *master = master_fd;
    *slave = slave_fd;
    return 0;
}

} // namespace

int find_bsd_pty_pair(std::string_view device_dir, int* master, int* slave)
{
    NodeName name;
    if (make_node_name(device_dir, &name) != 0)
        return -1;
    for (const char bank : BANK_LETTERS) {
        point_at_bank(&name, bank);
        if (!node_exists(name.path.data()))
            return -1;
        for (const char unit : UNIT_CHARACTERS) {
            name.path[name.unit] = unit;
            if (open_unit(&name, master, slave) == 0)
                return 0;
        }
    }
    return -1;
}

int open_unix98_pty_pair(int* master, int* slave)
{
    const int master_fd = posix_openpt(O_RDWR);
    if (master_fd < 0)
        return -1;
    const char* slave_name = nullptr;
    if (grantpt(master_fd) == 0 && unlockpt(master_fd) == 0)
        slave_name = ptsname(master_fd);
    const int slave_fd = slave_name != nullptr ? open_read_write(slave_name) : -1;
    if (slave_fd < 0) {
        close(master_fd);
        return -1;
    }
    *master = master_fd;
    *slave = slave_fd;
    return 0;
}

int find_pty_pair(int* master, int* slave)
{
    // Current Linux kernels have no BSD-style nodes at all; their absence
    // (rather than all of them being busy) is what sends us to Unix98.
    NodeName first;
    if (make_node_name(BSD_DEVICE_DIR, &first) != 0)
        return -1;
    point_at_bank(&first, BANK_LETTERS[0]);
    if (!node_exists(first.path.data()))
        return open_unix98_pty_pair(master, slave);
    return find_bsd_pty_pair(BSD_DEVICE_DIR, master, slave);
}
