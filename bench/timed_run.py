#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a command on this process's standard streams and saves its wall time
and CPU time, for the measurement of an encoder or a plugin under the tester.

    timed_run.py RESULT_FILE COMMAND [ARGUMENT...]

Once the command has ended, RESULT_FILE holds one line: the wall time in
seconds, the CPU time (user and system, from its exec to its end) in
seconds, the exit status as waitpid gives it, and this process's own CPU
time in seconds, so that a measurement of a whole process tree can take
away both. The file appears whole (it
is renamed into place), so a reader that waits for it never sees half a line.

This process ignores SIGINT, while the command keeps the default action: when
the tester's process group is interrupted, as Ctrl-C does, the command ends
and its times are still saved.
"""

import os
import resource
import signal
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    result_file, command = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    start = time.monotonic()
    pid = os.posix_spawnp(command[0], command, os.environ, setsigdef=(signal.SIGINT,))
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    partial = result_file + ".partial"
    own = resource.getrusage(resource.RUSAGE_SELF)
    with open(partial, "w") as out:
        out.write(f"{wall:.6f} {usage.ru_utime + usage.ru_stime:.6f} {status} {own.ru_utime + own.ru_stime:.6f}\n")
    os.rename(partial, result_file)
    # No interpreter teardown after the last look at its own CPU time.
    os._exit(0)


if __name__ == "__main__":
    main()
