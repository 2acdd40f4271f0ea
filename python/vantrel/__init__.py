# SPDX-License-Identifier: MIT
"""Follow an encoder through its Vantrel plugin, over libvantrel.

    with vantrel.run(["flac", "-f", "track.wav"]) as run:
        for report in run:
            print(report.kind, report.progress, report.message)
    print(run.outcome.exit_status)
"""
from ._library import ABI_MAJOR, LibraryError, lib as _lib
from ._run import AsyncRun, Outcome, Report, Run, find_plugin, run, run_async


def version():
    """The loaded library's version, as "major.minor.patch"."""
    number = _lib.vantrel_version()
    return f"{number // 10000}.{number // 100 % 100}.{number % 100}"


__all__ = ["ABI_MAJOR", "AsyncRun", "LibraryError", "Outcome", "Report", "Run", "find_plugin",
           "run", "run_async", "version"]
