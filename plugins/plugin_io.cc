#include "plugin_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) == 0)
        drop_bytes(fd, waiting);
}

void print_progress(double fraction)
{
    std::printf("[P %f]\n", fraction);
    std::fflush(stdout);
}
