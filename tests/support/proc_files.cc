// SPDX-License-Identifier: MIT
#include "proc_files.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Answers questions about processes from /proc, reading it anew at each call and keeping nothing
// in between. Folder listings give pids, threads and descriptors; the stat file gives state and
// group. A process may vanish between two reads, so what cannot be opened counts as gone, empty or
// -1, and an answer may be out of date once returned.
std::string proc_path(pid_t pid, std::string_view file)
{
    return "/proc/" + std::to_string(pid) + "/" + std::string(file);
}

// The numeric names in folder `folder`; none when it cannot be read.
std::vector<long> numbered_entries(const std::string& folder)
{
    std::vector<long> numbers;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long number = std::strtol(name.c_str(), &end, 10);
        // Only names that are digits to the end count: "1234" is kept, "self" is not. An empty
        // name also leaves `end` at the terminator, hence the first check.
        if (!name.empty() && *end == '\0')
            numbers.push_back(number);
    }
    return numbers;
}

// The state letter and process group of `pid` from /proc/PID/stat; false if it is gone.
bool stat_of(pid_t pid, char* state, long* group)
{
    std::ifstream in(proc_path(pid, "stat"));
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The command name in parentheses may hold anything, even ") ".
    const size_t after_name = line.rfind(')');
    // After the last ')' come a space, the state letter, a space, the parent and the group. In "12
    // (a) b) S 1 77" the letter is S and the numbers start at offset 3.
    if (after_name == std::string::npos || after_name + 4 > line.size())
        return false;
    char* rest = nullptr;
    *state = line[after_name + 2];
    // Parsed only to move `rest` past it, so that the next strtol reads the group.
    std::strtol(line.c_str() + after_name + 3, &rest, 10); // the parent
    *group = std::strtol(rest, nullptr, 10);
    return true;
}

bool living(char state)
{
    return state != 'Z' && state != 'X';
}

} // namespace

std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> children;
    // Linux lists a child under the thread that forked it, so reading the main thread's file alone
    // would miss some.
    for (const long thread : numbered_entries(proc_path(pid, "task"))) {
        std::ifstream in(proc_path(pid, "task/" + std::to_string(thread) + "/children"));
        long child = 0;
        while (in >> child)
            children.push_back(static_cast<pid_t>(child));
    }
    return children;
}

std::vector<pid_t> descendants_of(pid_t pid)
{
    std::vector<pid_t> found = children_of(pid);
    // The list grows as it is walked, level by level. An index stays valid when insert moves the
    // storage; an iterator would not.
    for (size_t i = 0; i < found.size(); ++i) {
        const std::vector<pid_t> more = children_of(found[i]);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

bool all_gone(const std::vector<pid_t>& pids)
{
    for (const pid_t pid : pids) {
        // Reaping comes before the look at /proc, since a zombie keeps its entry there until it is
        // waited for.
        waitpid(pid, nullptr, WNOHANG); // ECHILD for all but the test's own
        if (fs::exists(proc_path(pid, "")))
            return false;
    }
    return true;
}

std::vector<int> open_descriptors(pid_t pid)
{
    std::vector<int> descriptors;
    for (const long fd : numbered_entries(proc_path(pid, "fd")))
        descriptors.push_back(static_cast<int>(fd));
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

int bytes_waiting(pid_t pid, int fd)
{
    // Opening the /proc link of a pipe gives another end of that same pipe.
    const int own = open(proc_path(pid, "fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Stays -1 when the open fails. FIONREAD only counts, so the bytes remain for the process
    // under test.
    int count = -1;
    if (own >= 0 && ioctl(own, FIONREAD, &count) != 0)
        count = -1;
    if (own >= 0)
        close(own);
    return count;
}

bool pid_alive(pid_t pid)
{
    char state = 0;
    long group = 0;
    return stat_of(pid, &state, &group) && living(state);
}

bool group_alive(pid_t group)
{
    // A pid that ends during the scan makes stat_of fail and is passed over; an unreaped leader
    // does not keep its group alive.
    for (const long pid : numbered_entries("/proc")) {
        char state = 0;
        long member_of = 0;
        if (stat_of(static_cast<pid_t>(pid), &state, &member_of) && member_of == group && living(state))
            return true;
    }
    return false;
}

long proc_number(pid_t pid, std::string_view file, std::string_view field)
{
    std::ifstream in(proc_path(pid, file));
    std::string line;
    while (std::getline(in, line)) {
        // The colon makes the name match whole, and position 0 ties it to the line's start. strtol
        // skips the blanks before the number and stops at the unit.
        if (line.rfind(std::string(field) + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

long memory_kib(pid_t pid, std::string_view field)
{
    return proc_number(pid, "status", field);
}
