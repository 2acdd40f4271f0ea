// SPDX-License-Identifier: MIT
#include "file_start.h"

#include "eintr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ssize_t read_file_start(const char* path, std::span<char> buffer)
{
    // A FIFO or a device would keep the open or the reads waiting: only a
    // regular file is read, and the open does not wait for a writer.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const int saved = known ? EINVAL : errno;
        close(fd);
        errno = saved;
        return -1;
    }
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
