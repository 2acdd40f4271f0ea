// SPDX-License-Identifier: MIT
#include "checked_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int report_write_error()
{
    // Read before fprintf, which may change errno itself.
    const int error = errno;
    std::fprintf(stderr, "vantrel-run: write error: %s\n", std::strerror(error));
    return -1;
}

} // namespace

void hold_standard_descriptors()
{
    // Ascending order matters: each open takes the lowest free number.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free number: `fd` itself, as the lower ones are open.
            (void)open("/dev/null", O_RDONLY);
        }
    }
}

int write_checked(FILE* stream, std::string_view text)
{
    // fwrite may only fill the buffer, so the flush shows the real failure; an empty text writes
    // nothing but still flushes.
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        return report_write_error();
    return 0;
}

int close_standard_output()
{
    if (std::fclose(stdout) != 0)
        return report_write_error();
    return 0;
}
