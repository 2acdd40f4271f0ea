# SPDX-License-Identifier: MIT
"""Runs of an encoder with its plugin: an iterator of reports, and its asyncio form."""
import asyncio
import ctypes
import dataclasses
import os
import select

from . import _library as L

# Room for a report's message and for the encoder's last lines; the library
# cuts what does not fit (a message at its end, the lines at their front).
MESSAGE_SIZE = 4096
ENCODER_LINES_SIZE = 16384
ERROR_SIZE = 512

_KIND_NAMES = {L.PROGRESS: "progress", L.WARNING: "warning", L.ERROR: "error", L.FILE: "file"}


@dataclasses.dataclass(frozen=True)
class Report:
    kind: str          # 'progress', 'warning', 'error', or 'file': an input file starts
    progress: float    # the fraction of a progress report, -1 where none is given
    message: str       # for a file report, the file's name as the encoder prints it
    place: int = 0     # for a file report, the file's place from 1
    count: int = 0     # for a file report, the count of the command's inputs, 0 when unknown


@dataclasses.dataclass(frozen=True)
class Outcome:
    exit_status: int       # the encoder's, -1 when a signal ended it
    signal: int            # the signal that ended the encoder, or 0
    plugin_failed: bool    # the plugin ended by itself with a failure
    plugin_stopped: bool   # the library ended the plugin
    cancelled: bool
    last: "Report | None"  # the last valid report
    encoder_lines: str     # the encoder's last lines, as its terminal showed them


def _text(raw):
    return raw.decode(errors="backslashreplace")


def _report(raw, message, place=0, count=0):
    return Report(_KIND_NAMES[raw.kind], raw.progress, _text(message.value), place, count)


def _argv(words):
    """A NULL-terminated char ** of `words`, which must outlive the call."""
    array = (ctypes.c_char_p * (len(words) + 1))(*[os.fsencode(word) for word in words], None)
    return ctypes.cast(array, L._argv_pointer), array


def find_plugin(encoder, table=None, command=None):
    """The plugin's argv the table names for `encoder` (the installed table when None).
    With `command`, the encoder's argv, the row's words are filled from it: the
    count of its input files for {inputs}, the frames of its WAV for {total}."""
    plugin = L.Plugin()
    error = ctypes.create_string_buffer(ERROR_SIZE)
    words = (ctypes.c_char_p * L.PLUGIN_WORDS)()
    table_name = None if table is None else os.fsencode(table)
    if L.lib.vantrel_plugin_lookup(table_name, os.fsencode(encoder), plugin, error, ERROR_SIZE) != 0:
        raise L.failure("vantrel_plugin_lookup", error.raw)
    if command is not None:
        argv, _words = _argv(command)
        if L.lib.vantrel_plugin_fill(plugin, argv, error, ERROR_SIZE) != 0:
            raise L.failure("vantrel_plugin_fill", error.raw)
    if L.lib.vantrel_plugin_argv(plugin, ctypes.cast(words, L._argv_pointer), L.PLUGIN_WORDS) != 0:
        raise L.failure("vantrel_plugin_argv")
    return [os.fsdecode(words[index]) for index in range(plugin.word_count)]


class Run:
    """One run: iterate it for its reports; .outcome is set once it has ended."""

    def __init__(self, encoder_argv, plugin=None, columns=0, stdin=None, stdout=None):
        self._handle = None
        self.outcome = None
        encoder_argv = list(encoder_argv)
        if not encoder_argv:
            raise ValueError("no encoder command")
        plugin_argv = find_plugin(encoder_argv[0], command=encoder_argv) if plugin is None else list(plugin)
        options = L.RunOptions(size=ctypes.sizeof(L.RunOptions), columns=columns)
        options.encoder_argv, self._encoder_words = _argv(encoder_argv)
        options.plugin_argv, self._plugin_words = _argv(plugin_argv)
        if stdin is not None:
            options.flags |= L.RUN_GIVE_STDIN
            options.encoder_stdin = stdin
        if stdout is not None:
            options.flags |= L.RUN_GIVE_STDOUT
            options.encoder_stdout = stdout
        error = ctypes.create_string_buffer(ERROR_SIZE)
        options.error = ctypes.cast(error, ctypes.POINTER(ctypes.c_char))
        options.error_size = ERROR_SIZE
        handle = ctypes.c_void_p()
        if L.lib.vantrel_run_start(options, ctypes.byref(handle)) != 0:
            raise L.failure("vantrel_run_start", error.raw)
        self._handle = handle
        self._raw = L.Report()
        self._message = ctypes.create_string_buffer(MESSAGE_SIZE)

    def fileno(self):
        """The descriptor that wakes a host when the run has work; valid until close()."""
        return L.lib.vantrel_run_fd(self._live())

    def _live(self):
        if self._handle is None:
            raise ValueError("the run is closed")
        return self._handle

    def step(self):
        """A Report, None when there is nothing now, or StopIteration's cue: the run ended."""
        while self.outcome is None:
            found = L.lib.vantrel_run_next(self._live(), self._raw, self._message, MESSAGE_SIZE)
            if found == L.RUN_REPORT:
                # A line that is no report, or of a later kind, is passed over.
                if self._raw.kind == L.FILE:
                    return self._file_report()
                if self._raw.kind in _KIND_NAMES:
                    return _report(self._raw, self._message)
            elif found == L.RUN_WAIT:
                return None
            elif found == L.RUN_ENDED:
                self.outcome = self._read_outcome()
            else:
                raise L.failure("vantrel_run_next")
        raise StopIteration

    def _file_report(self):
        place, count = ctypes.c_long(), ctypes.c_long()
        L.lib.vantrel_run_file(self._handle, ctypes.byref(place), ctypes.byref(count), None, 0)
        return _report(self._raw, self._message, place.value, count.value)

    def _read_outcome(self):
        raw = L.Outcome()
        message = ctypes.create_string_buffer(MESSAGE_SIZE)
        L.lib.vantrel_run_outcome(self._handle, raw, message, MESSAGE_SIZE)
        lines = ctypes.create_string_buffer(ENCODER_LINES_SIZE)
        L.lib.vantrel_run_encoder_lines(self._handle, lines, ENCODER_LINES_SIZE)
        last = _report(raw.last, message) if raw.last.kind in _KIND_NAMES else None
        return Outcome(raw.exit_status, raw.signal, bool(raw.plugin_failed), bool(raw.plugin_stopped),
                       bool(raw.cancelled), last, _text(lines.value))

    def __iter__(self):
        return self

    def __next__(self):
        while True:
            report = self.step()
            if report is not None:
                return report
            waiter = select.poll()
            waiter.register(self.fileno(), select.POLLIN)
            waiter.poll()

    def cancel(self):
        """Ends the encoder and the plugin; the end then comes as the iteration's end.
        Returns False when the run had already ended."""
        return L.lib.vantrel_run_cancel(self._live()) == 0

    def close(self):
        """Cancels the run if it still goes and releases it."""
        if self._handle is not None:
            L.lib.vantrel_run_free(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()


class AsyncRun:
    """A Run followed on an asyncio loop through loop.add_reader on its descriptor."""

    def __init__(self, run):
        self.run = run
        self._loop = None
        self._ready = None

    @property
    def outcome(self):
        return self.run.outcome

    def cancel(self):
        return self.run.cancel()

    def _wake(self):
        if not self._ready.done():
            self._ready.set_result(None)

    def _stop_watching(self):
        if self._loop is not None:
            self._loop.remove_reader(self.run.fileno())
            self._loop = None

    def __aiter__(self):
        return self

    async def __anext__(self):
        while True:
            try:
                report = self.run.step()
            except StopIteration:
                # The descriptor stays open until close, but leaves the loop now.
                self._stop_watching()
                raise StopAsyncIteration from None
            if report is not None:
                return report
            if self._loop is None:
                self._loop = asyncio.get_running_loop()
                self._loop.add_reader(self.run.fileno(), self._wake)
            self._ready = self._loop.create_future()
            await self._ready

    def close(self):
        self._stop_watching()
        self.run.close()

    async def __aenter__(self):
        return self

    async def __aexit__(self, *exception):
        self.close()


def run(encoder_argv, plugin=None, columns=0, stdin=None, stdout=None):
    """Starts `encoder_argv` with `plugin` (the table's for the encoder when None).
    stdin/stdout: descriptors the encoder reads and writes in place of
    /dev/null and its terminal."""
    return Run(encoder_argv, plugin, columns, stdin, stdout)


def run_async(encoder_argv, plugin=None, columns=0, stdin=None, stdout=None):
    """run() for asyncio: `async for report in run_async([...])`."""
    return AsyncRun(Run(encoder_argv, plugin, columns, stdin, stdout))
