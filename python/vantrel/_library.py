# SPDX-License-Identifier: MIT
"""The shared library, its structs as vantrel.h lays them out, and its calls."""
import ctypes
import ctypes.util
import os

# The header this module mirrors: a library of another major version lays
# out its structs differently, so loading one is refused.
ABI_MAJOR = 0

PROGRESS, WARNING, ERROR, FILE, REJECTED = 0, 1, 2, 3, -1
RUN_WAIT, RUN_REPORT, RUN_ENDED = 0, 1, 2
RUN_GIVE_STDIN, RUN_GIVE_STDOUT = 1, 2
PLUGIN_TEXT, PLUGIN_WORDS = 512, 16

_argv_pointer = ctypes.POINTER(ctypes.c_char_p)


class Report(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("rejection", ctypes.c_int),
                ("progress", ctypes.c_double), ("message_length", ctypes.c_size_t)]


class Plugin(ctypes.Structure):
    _fields_ = [("interval", ctypes.c_double), ("word_count", ctypes.c_int),
                ("text", ctypes.c_char * PLUGIN_TEXT)]


class Outcome(ctypes.Structure):
    _fields_ = [("ended", ctypes.c_int), ("cancelled", ctypes.c_int),
                ("exit_status", ctypes.c_int), ("signal", ctypes.c_int),
                ("plugin_failed", ctypes.c_int), ("plugin_stopped", ctypes.c_int),
                ("last", Report)]


class RunOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("encoder_argv", _argv_pointer),
                ("plugin_argv", _argv_pointer), ("columns", ctypes.c_ushort),
                ("rows", ctypes.c_ushort), ("flags", ctypes.c_uint),
                ("encoder_stdin", ctypes.c_int), ("encoder_stdout", ctypes.c_int),
                ("encoder_envp", _argv_pointer), ("encoder_dir", ctypes.c_char_p),
                ("error", ctypes.POINTER(ctypes.c_char)), ("error_size", ctypes.c_size_t)]


class LibraryError(ImportError):
    """No libvantrel was found, or one this module was not written for."""


def _installed_library():
    """The library of the prefix this module was installed into, if any."""
    try:
        from . import _paths
    except ImportError:
        return None
    path = os.path.normpath(os.path.join(os.path.dirname(__file__), _paths.LIBRARY_FROM_HERE))
    return path if os.path.exists(path) else None


def _library_path():
    # A library the user names wins over any other.
    named = os.environ.get("VANTREL_LIBRARY")
    if named:
        return named
    found = _installed_library() or ctypes.util.find_library("vantrel")
    if found is None:
        raise LibraryError("libvantrel not found: install the kit, or set VANTREL_LIBRARY "
                           "to the path of libvantrel.so")
    return found


def _declare(library):
    calls = {
        "vantrel_plugin_lookup": ([ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(Plugin),
                                   ctypes.c_char_p, ctypes.c_size_t], ctypes.c_int),
        "vantrel_plugin_argv": ([ctypes.POINTER(Plugin), _argv_pointer, ctypes.c_size_t], ctypes.c_int),
        "vantrel_plugin_fill": ([ctypes.POINTER(Plugin), _argv_pointer, ctypes.c_char_p, ctypes.c_size_t],
                                ctypes.c_int),
        "vantrel_run_start": ([ctypes.POINTER(RunOptions), ctypes.POINTER(ctypes.c_void_p)], ctypes.c_int),
        "vantrel_run_fd": ([ctypes.c_void_p], ctypes.c_int),
        "vantrel_run_next": ([ctypes.c_void_p, ctypes.POINTER(Report), ctypes.c_char_p,
                              ctypes.c_size_t], ctypes.c_int),
        "vantrel_run_cancel": ([ctypes.c_void_p], ctypes.c_int),
        "vantrel_run_outcome": ([ctypes.c_void_p, ctypes.POINTER(Outcome), ctypes.c_char_p,
                                 ctypes.c_size_t], None),
        "vantrel_run_encoder_lines": ([ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t],
                                      ctypes.c_size_t),
        "vantrel_run_file": ([ctypes.c_void_p, ctypes.POINTER(ctypes.c_long), ctypes.POINTER(ctypes.c_long),
                              ctypes.c_char_p, ctypes.c_size_t], ctypes.c_int),
        "vantrel_run_free": ([ctypes.c_void_p], None),
    }
    for name, (arguments, result) in calls.items():
        call = getattr(library, name)
        call.argtypes = arguments
        call.restype = result


def _load():
    path = _library_path()
    try:
        library = ctypes.CDLL(path, use_errno=True)
    except OSError as error:
        raise LibraryError(f"cannot load libvantrel from {path}: {error}") from error
    # The version first: a library of another major may lack the other calls.
    library.vantrel_version.argtypes = []
    library.vantrel_version.restype = ctypes.c_int
    major = library.vantrel_version() // 10000
    if major != ABI_MAJOR:
        raise LibraryError(f"{path} is libvantrel {major}.x; this module is written for "
                           f"{ABI_MAJOR}.x, whose structs it mirrors")
    _declare(library)
    return library


lib = _load()


def failure(what, detail=b""):
    """An OSError with the call's errno and the line the library wrote."""
    number = ctypes.get_errno()
    text = detail.split(b"\0", 1)[0].decode(errors="backslashreplace") or os.strerror(number)
    return OSError(number, f"{what}: {text}")
