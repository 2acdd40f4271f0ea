# SPDX-License-Identifier: MIT
"""Runs of a stand-in encoder with the build's FLAC plugin, through the module."""
import asyncio
import errno
import os
import shutil
import signal

import pytest

import vantrel

PROGRESS_LINE = 'printf "x.wav: 42%% complete\\n"; sleep 0.2; '
CLOSING_LINE = 'printf "x.wav: wrote 1234 bytes, ratio=0.5\\n"; '
# The file that the progress line names, reported before its figure.
FILE_REPORT = ("file", -1.0, "x.wav")


def encoder(script):
    return ["sh", "-c", script]


def kinds(reports):
    return [(report.kind, report.progress, report.message) for report in reports]


@pytest.mark.parametrize("script, expected, exit_status, signal_number", [
    (PROGRESS_LINE + CLOSING_LINE, [FILE_REPORT, ("progress", 0.42, ""), ("progress", 1.0, "")], 0, 0),
    (PROGRESS_LINE + 'printf "ERROR: cannot open x.wav\\n"; exit 1',
     [FILE_REPORT, ("progress", 0.42, ""), ("error", -1.0, "ERROR: cannot open x.wav")], 1, 0),
    (PROGRESS_LINE + "kill -TERM $$", [FILE_REPORT, ("progress", 0.42, "")], -1, signal.SIGTERM),
], ids=["closing line", "error line", "killed"])
def test_a_run_gives_each_report_and_the_outcome(flac_plugin, script, expected, exit_status,
                                                 signal_number):
    with vantrel.run(encoder(script), plugin=flac_plugin) as run:
        assert run.outcome is None
        assert kinds(run) == expected
        outcome = run.outcome
    assert (outcome.exit_status, outcome.signal) == (exit_status, signal_number)
    assert not outcome.cancelled and not outcome.plugin_failed
    assert kinds([outcome.last]) == expected[-1:]
    assert outcome.encoder_lines.startswith("x.wav: 42% complete\n")


def test_the_encoder_gets_the_columns_asked_for(flac_plugin):
    with vantrel.run(encoder("stty size <&2"), plugin=flac_plugin, columns=132) as run:
        assert list(run) == []
    assert run.outcome.encoder_lines == "24 132\n"


def test_cancel_ends_a_run_whose_encoder_would_go_on(flac_plugin):
    with vantrel.run(encoder(PROGRESS_LINE + "exec sleep 600"), plugin=flac_plugin) as run:
        assert kinds([next(run), next(run)]) == [FILE_REPORT, ("progress", 0.42, "")]
        assert run.cancel()
        assert list(run) == []
        assert run.outcome.cancelled and run.outcome.signal != 0
        assert not run.cancel()


def test_a_closed_run_refuses_calls(flac_plugin):
    run = vantrel.run(encoder("exit 0"), plugin=flac_plugin)
    run.close()
    run.close()
    with pytest.raises(ValueError, match="closed"):
        run.fileno()


def test_the_encoder_reads_and_writes_the_descriptors_given(flac_plugin, tmp_path):
    data = bytes(range(256)) * 64
    (tmp_path / "in").write_bytes(data)
    with open(tmp_path / "in", "rb") as source, open(tmp_path / "out", "wb") as sink:
        with vantrel.run(encoder("cat; { " + CLOSING_LINE + "} >&2"), plugin=flac_plugin,
                         stdin=source.fileno(), stdout=sink.fileno()) as run:
            assert kinds(run)[-1] == ("progress", 1.0, "")
    assert (tmp_path / "out").read_bytes() == data


@pytest.mark.parametrize("argv, plugin, code, words", [
    (["no-such-encoder-here"], ["cat"], errno.ENOENT, "no-such-encoder-here"),
    (["sh", "-c", "exit 0"], ["no-such-plugin-here"], errno.ENOENT, "no-such-plugin-here"),
    (["no-such-encoder-here"], None, errno.ENOENT, "no plugin follows no-such-encoder-here"),
], ids=["missing encoder", "missing plugin", "no row"])
def test_a_failed_start_says_which(argv, plugin, code, words):
    with pytest.raises(OSError) as failure:
        vantrel.run(argv, plugin=plugin)
    assert failure.value.errno == code
    assert words in str(failure.value)


def test_each_of_several_files_is_reported_with_its_place(flac_plugin):
    script = ('printf "a.wav: 50%% complete\\n"; sleep 0.2; printf "a.wav: wrote 1 bytes\\n"; '
              'printf "b.wav: wrote 1 bytes\\n"')
    with vantrel.run(encoder(script), plugin=flac_plugin + ["2"]) as run:
        reports = [(report.kind, report.progress, report.message, report.place, report.count) for report in run]
    assert reports == [("file", -1.0, "a.wav", 1, 2), ("progress", 0.25, "", 0, 0), ("progress", 0.5, "", 0, 0),
                       ("file", -1.0, "b.wav", 2, 2), ("progress", 1.0, "", 0, 0)]
    assert run.outcome.last.kind == "progress"


def test_the_tables_row_is_filled_from_the_encoders_command():
    plugin = vantrel.find_plugin("flac", command=["flac", "-o", "x.flac", "a.wav", "b.wav"])
    assert plugin[1:] == ["2"]
    assert vantrel.find_plugin("flac")[1:] == ["{inputs}"]


def test_the_table_names_the_flac_plugin_of_the_build():
    program = vantrel.find_plugin("/usr/bin/flac")[0]
    assert os.path.basename(program) == "Vantrel_plugin-flac" and os.access(program, os.X_OK)


def test_a_real_flac_run_is_followed_through_the_table(tmp_path):
    if shutil.which("flac") is None:
        pytest.skip("flac is missing")
    with vantrel.run(["flac", "-f", "-o", str(tmp_path / "out.flac"), str(tmp_path / "none.wav")]) as run:
        reports = list(run)
    assert run.outcome.exit_status != 0
    assert any(report.kind == "error" and "none.wav" in report.message for report in reports)


async def follow(run, cancel_after=None):
    reports = []
    async with run:
        async for report in run:
            reports.append(report)
            if len(reports) == cancel_after:
                run.cancel()
    return kinds(reports), run.outcome


def test_the_asyncio_form_gives_the_same_reports(flac_plugin):
    found, outcome = asyncio.run(follow(vantrel.run_async(encoder(PROGRESS_LINE + CLOSING_LINE),
                                                          plugin=flac_plugin)))
    assert found == [FILE_REPORT, ("progress", 0.42, ""), ("progress", 1.0, "")]
    assert outcome.exit_status == 0


def test_asyncio_runs_go_at_once_and_one_is_cancelled(flac_plugin):
    async def both():
        going = vantrel.run_async(encoder(PROGRESS_LINE + "exec sleep 600"), plugin=flac_plugin)
        ending = vantrel.run_async(encoder(PROGRESS_LINE + CLOSING_LINE), plugin=flac_plugin)
        return await asyncio.gather(follow(going, cancel_after=2), follow(ending))

    (cancelled_reports, cancelled), (reports, ended) = asyncio.run(both())
    assert cancelled_reports == [FILE_REPORT, ("progress", 0.42, "")] and cancelled.cancelled
    assert reports == [FILE_REPORT, ("progress", 0.42, ""), ("progress", 1.0, "")] and ended.exit_status == 0
