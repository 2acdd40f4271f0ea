// SPDX-License-Identifier: MIT
#include "plugin_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// More than a pseudo-terminal (about 20 KB) or a pipe (64 KB) holds.
constexpr int MOST_DROPPED = 1 << 20;

// Reads until the count is met or the read fails; EINTR is retried.
void drop_bytes(int fd, int count)
{
    std::array<char, 4096> sink{};
    while (count > 0) {
        const size_t want = count < static_cast<int>(sink.size()) ? static_cast<size_t>(count) : sink.size();
        const ssize_t got = read(fd, sink.data(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        count -= static_cast<int>(got);
    }
}

// A pseudo-terminal's FIONREAD counts only what its line discipline holds,
// at most 4 KB; more can wait behind it and moves up after a read, in the
// background. A poll that finds the line discipline empty moves it up at once.
[[nodiscard]] int bytes_waiting(int fd)
{
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0)
        return waiting;
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || ioctl(fd, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

} // namespace

int read_chunk(int fd, std::span<char> buffer, std::string_view* chunk)
{
    *chunk = {};
    if (buffer.size() < 2)
        return -1;
    ssize_t got = 0;
    do {
        got = read(fd, buffer.data(), buffer.size() - 1);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return -1;
    buffer[static_cast<size_t>(got)] = '\0';
    *chunk = std::string_view(buffer.data(), std::strlen(buffer.data()));
    return static_cast<int>(got);
}

void discard_waiting_input(int fd)
{
    // Bounded, so that a writer faster than any encoder (a pipe from `yes`)
    // cannot hold the plugin here.
    int dropped = 0;
    for (int waiting = bytes_waiting(fd); waiting > 0 && dropped < MOST_DROPPED; waiting = bytes_waiting(fd)) {
        drop_bytes(fd, waiting);
        dropped += waiting;
    }
}

void print_progress(double fraction)
{
    std::printf("[P %f]\n", fraction);
    std::fflush(stdout);
}
