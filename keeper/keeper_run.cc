// SPDX-License-Identifier: MIT
#include "keeper_run.h"

#include <unistd.h>

// Leaves -1 behind each close, so finish_run can safely repeat turn's closes.
void close_fd(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}
