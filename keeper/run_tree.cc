// SPDX-License-Identifier: MIT
#include "run_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// A machine runs far fewer processes; more are looked at in a later round.
constexpr size_t MOST_PROCESSES = 32768;
// SIGKILL cannot be refused, so the rounds end soon; a process stuck in the
// kernel is given up on after this many.
constexpr int MOST_ROUNDS = 2000;
constexpr long ROUND_PAUSE_NS = 1'000'000;

struct ProcessLink {
    pid_t pid;
    pid_t parent;
    bool living; // neither a zombie nor dead
};

std::array<ProcessLink, MOST_PROCESSES> links;

// Reads the parent and state of `pid` from /proc/PID/stat; false if it is gone.
[[nodiscard]] bool read_link(pid_t pid, ProcessLink* link)
{
    std::array<char, 64> path{};
    std::array<char, 512> text{};
    const int length = std::snprintf(path.data(), path.size(), "/proc/%d/stat", static_cast<int>(pid));
    if (length <= 0)
        return false;
    const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t got = read(fd, text.data(), text.size() - 1);
    close(fd);
    if (got <= 0)
        return false;
    // The command name in parentheses may hold anything, even ") ".
    const std::string_view stat(text.data(), static_cast<size_t>(got));
    const size_t after_name = stat.rfind(')');
    if (after_name == std::string_view::npos || after_name + 4 >= stat.size())
        return false;
    const char state = stat[after_name + 2];
    *link = ProcessLink{pid, static_cast<pid_t>(std::strtol(text.data() + after_name + 4, nullptr, 10)),
                        state != 'Z' && state != 'X'};
    return true;
}

// Fills `links` with every process; returns how many, or -1.
[[nodiscard]] ssize_t read_all_links()
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    size_t count = 0;
    while (count < links.size()) {
        const dirent* entry = readdir(proc);
        if (entry == nullptr)
            break;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && read_link(static_cast<pid_t>(pid), &links[count]))
            ++count;
    }
    closedir(proc);
    std::sort(links.begin(), links.begin() + static_cast<ptrdiff_t>(count),
              [](const ProcessLink& a, const ProcessLink& b) { return a.pid < b.pid; });
    return static_cast<ssize_t>(count);
}

// The kernel's list of the children of one thread: "PID PID ... ".
std::array<char, 65536> children_text;

// Appends to `links` the children of every thread of `pid` but `spared`.
// Returns -1 when the kernel keeps no lists of children (it is built
// without them); a process that has gone has none.
[[nodiscard]] int add_children(pid_t pid, pid_t spared, size_t* count)
{
    std::array<char, 64> path{};
    std::snprintf(path.data(), path.size(), "/proc/%d/task", static_cast<int>(pid));
    DIR* tasks = opendir(path.data());
    if (tasks == nullptr)
        return 0;
    int result = 0;
    for (const dirent* task = readdir(tasks); task != nullptr && result == 0; task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::snprintf(path.data(), path.size(), "/proc/%d/task/%.20s/children", static_cast<int>(pid), task->d_name);
        const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            result = errno == ENOENT && pid == getpid() ? -1 : 0;
            continue;
        }
        const ssize_t got = read(fd, children_text.data(), children_text.size() - 1);
        close(fd);
        children_text[got > 0 ? static_cast<size_t>(got) : 0] = '\0';
        for (char* at = children_text.data(); *at != '\0' && *count < links.size();) {
            char* end = nullptr;
            const auto child = static_cast<pid_t>(std::strtol(at, &end, 10));
            if (end == at)
                break;
            at = end;
            if (child != spared && read_link(child, &links[*count]))
                ++*count;
        }
    }
    closedir(tasks);
    return result;
}

// Fills `links` with the descendants of this process but `spared` and
// its own, found through the kernel's lists of children: a look at the
// run's few processes and not at every one of the machine's. Returns how
// many, or -1 when the kernel keeps no such lists.
[[nodiscard]] ssize_t read_descendant_links(pid_t self, pid_t spared)
{
    size_t count = 0;
    if (add_children(self, spared, &count) != 0)
        return -1;
    for (size_t next = 0; next < count; ++next)
        static_cast<void>(add_children(links[next].pid, spared, &count));
    return static_cast<ssize_t>(count);
}

[[nodiscard]] const ProcessLink* find_link(pid_t pid, size_t count)
{
    const auto end = links.begin() + static_cast<ptrdiff_t>(count);
    const auto found = std::lower_bound(links.begin(), end, pid,
                                        [](const ProcessLink& link, pid_t wanted) { return link.pid < wanted; });
    return found != end && found->pid == pid ? &*found : nullptr;
}

// True when the chain of parents of `link` reaches this process without
// passing `spared`.
[[nodiscard]] bool ours(const ProcessLink& link, pid_t self, pid_t spared, size_t count)
{
    const ProcessLink* at = &link;
    for (size_t depth = 0; depth < count && at != nullptr; ++depth) {
        if (at->pid == spared)
            return false;
        if (at->parent == self)
            return true;
        at = find_link(at->parent, count);
    }
    return false;
}

// Kills one round's worth of `links`, the first `count`; returns how many
// were living and, when `all_processes` holds every process, ours.
[[nodiscard]] int kill_round(pid_t self, pid_t spared, size_t count, bool all_processes)
{
    int killed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (links[i].living && (!all_processes || ours(links[i], self, spared, count))) {
            kill(links[i].pid, SIGKILL);
            ++killed;
        }
    }
    return killed;
}

} // namespace

int kill_descendants(pid_t spared, void (*reap)(void* context), void* context)
{
    const pid_t self = getpid();
    for (int round = 0; round < MOST_ROUNDS; ++round) {
        ssize_t count = read_descendant_links(self, spared);
        const bool all_processes = count < 0;
        if (all_processes)
            count = read_all_links();
        if (count < 0)
            return -1;
        if (kill_round(self, spared, static_cast<size_t>(count), all_processes) == 0)
            return 0;
        reap(context);
        const timespec pause{0, ROUND_PAUSE_NS};
        nanosleep(&pause, nullptr);
    }
    errno = ETIMEDOUT;
    return -1;
}
