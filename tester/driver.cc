// SPDX-License-Identifier: MIT
#include "driver.h"

#include "report_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr useconds_t POLL_INTERVAL_US = 475000;
constexpr size_t LINE_BYTES = 1024; // a line of at most 1023 characters and its NUL
constexpr size_t MESSAGE_BYTES = 1024;

[[nodiscard]] int bytes_waiting(int fd)
{
    int waiting = 0;
    return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// Reads until `line` holds a newline or is full. Stores how many bytes came
// in behind the first line, which the poll drops. Returns -1 when no byte
// could be read at all.
[[nodiscard]] int read_line(int fd, std::span<char> line, int* dropped)
{
    const size_t capacity = line.size() - 1;
    size_t taken = 0;
    while (taken < capacity && std::memchr(line.data(), '\n', taken) == nullptr) {
        const ssize_t got = read(fd, line.data() + taken, capacity - taken);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        taken += static_cast<size_t>(got);
    }
    if (taken == 0)
        return -1;
    const auto* newline = static_cast<const char*>(std::memchr(line.data(), '\n', taken));
    const size_t length = newline != nullptr ? static_cast<size_t>(newline - line.data()) + 1 : taken;
    line[length] = '\0';
    *dropped = static_cast<int>(taken - length);
    return 0;
}

} // namespace

int poll_report(int report_fd, double* progress, std::span<char> message)
{
    if (bytes_waiting(report_fd) <= 0) {
        std::fputs("*** No report available from plugin. Ctrl-C to stop\n", stderr);
        return PLUGIN_MSG_PARSE_ERR;
    }
    std::array<char, LINE_BYTES> line{};
    int dropped = 0;
    if (read_line(report_fd, line, &dropped) != 0)
        return PLUGIN_MSG_PARSE_ERR;
    std::fprintf(stderr, "*** Output read from plugin : %s", line.data());
    if (dropped > 0)
        std::fprintf(stderr, "*** %d further bytes from plugin dropped\n", dropped);
    return parse_report(line.data(), progress, message);
}

void print_report(int result, double progress, const char* message)
{
    switch (result) {
    case PLUGIN_MSG_PARSE_ERR:
        std::fputs("*** PLUGIN_MSG_PARSE_ERR returned\n", stderr);
        break;
    case PLUGIN_MSG_WARNING:
        std::printf("Report type : warning,\nMsg : %s\n", message);
        break;
    case PLUGIN_MSG_ERROR:
        std::printf("Report type : error,\nMsg : %s\n", message);
        break;
    case PLUGIN_MSG_PROGRESS:
        std::printf("Report type : progress, Progress : %f,\nMsg : %s\n", progress, message);
        break;
    default:
        break;
    }
}

void run_poll_loop(int report_fd)
{
    double progress = -1.0;
    std::array<char, MESSAGE_BYTES> message{};
    for (;;) {
        usleep(POLL_INTERVAL_US);
        std::putchar('\n');
        const int result = poll_report(report_fd, &progress, message);
        print_report(result, progress, message.data());
        // A tester writing to a file or a pipe loses nothing when interrupted.
        std::fflush(stdout);
    }
}
