// SPDX-License-Identifier: MIT
#include "file_start.h"

#include "eintr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ssize_t read_file_start(const char* path, std::span<char> buffer)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t taken = 0;
    while (taken < buffer.size()) {
        const ssize_t got = retry_on_eintr([&] { return read(fd, buffer.data() + taken, buffer.size() - taken); });
        if (got < 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            return -1;
        }
        if (got == 0)
            break;
        taken += static_cast<size_t>(got);
    }
    close(fd);
    return static_cast<ssize_t>(taken);
}
