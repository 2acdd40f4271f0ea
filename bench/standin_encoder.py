#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A stand-in encoder: writes one encoder's progress records on standard
output at a fixed pace, the way the real encoder writes them on its terminal.

    standin_encoder.py FORMAT --records N --seconds S [--pause P] [--log FILE]

FORMAT is flac (flac 1.4.2: the input named once, then each figure
overwritten with backspaces), musepack (mpcenc 1.30.1: a carriage return and
a status line), toolame (TooLAME 0.2l: "[%4u]\\r" every tenth frame, of
10 * N frames in all), or one of lame, oggenc, opusenc, twolame, wavpack,
ffmpeg, sox and flake (lame 3.100's frame line of N frames, oggenc 1.4.2's
percentage, opusenc 0.2's status line, twolame 0.4.0's frame line, wavpack
5.6.0's figure after its backspaces, ffmpeg 5.1's stats line after its
banner's Duration, sox 14.4's status line with -S, flake 0.11's progress
line). Record i (from 1) is written at S * (i - 1) / N
seconds after the start; records that fall due together go out in one write.
A reader that lets the terminal fill makes the writes block and the run
last longer than S seconds: that is what the measurement looks for. With
--pause, the first record comes P seconds after the banner, so that a
reader started with the stand-in is waiting for it by then.

With --log, each record's report as a plugin prints it ("%f" of the
fraction) and the CLOCK_MONOTONIC time of its write are saved to FILE, one
record a line, once the run is over.
"""

import argparse
import os
import sys
import time

WAV_NAME = "bench.wav"
FLAC_PERCENT_VALUES = 100   # the figures cycle through 1..100
MUSEPACK_TENTH_VALUES = 999  # and through 0.1..99.9: 100.0 closes a run
TOOLAME_FRAMES_PER_RECORD = 10
# ffmpeg's stats lines cycle through 0.01 s to the banner's Duration.
FFMPEG_CENTISECONDS = 100000
FFMPEG_DURATION = "00:16:40.00"
SHORTEST_SLEEP_S = 0.001


def flac_status(percent):
    return f"{percent}% complete, ratio=0.481"


def flac_record(i, records):
    """flac writes as many backspaces as its last status had characters."""
    percent = 1 + (i - 1) % FLAC_PERCENT_VALUES
    status = flac_status(percent)
    if i == 1:
        text = f"{WAV_NAME}: {status}"
    else:
        previous = flac_status(1 + (i - 2) % FLAC_PERCENT_VALUES)
        text = "\b" * len(previous) + status
    return text, f"{percent / 100:f}"


def musepack_record(i, records):
    percent = (1 + (i - 1) % MUSEPACK_TENTH_VALUES) / 10
    text = f"\r{percent:5.1f}  504.6 kbps 51.22x     0:00.0   20:00.0     0:00.0    0:23.4     0:23.4"
    return text, f"{percent / 100:f}"


def toolame_record(i, records):
    frames = TOOLAME_FRAMES_PER_RECORD * i
    total = TOOLAME_FRAMES_PER_RECORD * records
    return f"[{frames:4d}]\r", f"{frames / total:f}"


# The lame, oggenc, opusenc, twolame and wavpack formats. Percentages cycle
# through 1..100 as flac's do; frame counts run up to N.
def lame_record(i, records):
    text = (f"\r{i:6d}/{records:<6d} ({100 * i // records:2d}%)|    0:00/    0:00|    0:00/    0:00|"
            "   150.00x|    0:00 \r\n  128.0      100.0        98.5   1.0   0.5\x1b[K\x1b[A")
    return text, f"{i / records:f}"


def oggenc_record(i, records):
    percent = float(f"{(i - 1) % 1000 / 10 + 0.1:.1f}")
    return f"\r\t[{percent:5.1f}%] [ 0m00s remaining] | ", f"{percent / 100:f}"


def opusenc_record(i, records):
    percent = 1 + (i - 1) % FLAC_PERCENT_VALUES
    text = f"\r[|] {percent:2d}% 00:00:56.08 56.1x realtime, 89.71 kbit/s\r{' ' * 49}"
    return text, f"{percent / 100:f}"


def twolame_record(i, records):
    return f"\rEncoding frame: {i}/{records} ({100 * i // records}%)", f"{i / records:f}"


def wavpack_record(i, records):
    percent = 1 + (i - 1) % FLAC_PERCENT_VALUES
    return ("\b" * 12 if i > 1 else "") + f"{percent:3d}% done...", f"{percent / 100:f}"


def ffmpeg_record(i, records):
    centiseconds = 1 + (i - 1) % FFMPEG_CENTISECONDS
    seconds, hundredths = divmod(centiseconds, 100)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    text = (f"size=     256kB time={hours:02d}:{minutes:02d}:{seconds:02d}.{hundredths:02d} "
            "bitrate= 128.0kbits/s speed=50.6x    \r")
    return text, f"{centiseconds / FFMPEG_CENTISECONDS:f}"


def sox_record(i, records):
    percent = (1 + (i - 1) % MUSEPACK_TENTH_VALUES) / 10
    text = f"\rIn:{percent:.1f}% 00:00:20.62 [00:01:39.38] Out:909k  [ =====|===== ]        Clip:0    "
    return text, f"{percent / 100:f}"


def flake_record(i, records):
    percent = 1 + (i - 1) % FLAC_PERCENT_VALUES
    return f"\rprogress: {percent:3d}% | ratio: 0.492 | bitrate: 694.4 kbps ", f"{percent / 100:f}"


FORMATS = {
    "flac": (
        "\r\nflac 1.4.2\r\nCopyright (C) 2000-2009  Josh Coalson, 2011-2022  Xiph.Org Foundation\r\n\r\n",
        flac_record,
        "\b" * 24 + "wrote 1 bytes, ratio=0.481\r\n",
    ),
    "musepack": (
        "\x1b[1m\rMPC Encoder 1.30.1 --stable--\r\n\x1b[0m\r\n encoding file 'bench.wav'\r\n\r\n"
        "    %|avg.bitrate| speed|play time (proc/tot)| CPU time (proc/tot)| ETA\r\n"
        "  -.-    -.- kbps  -.--x     -:--.-    -:--.-     -:--.-    -:--.-     -:--.-",
        musepack_record,
        # mpcenc's last status line, at 100.0, closes the run.
        "\r100.0  504.6 kbps 51.22x     0:00.0   20:00.0     0:00.0    0:23.4     0:23.4\r\n",
    ),
    "toolame": (
        "Parsing Wave File Header\r\n>>> Input Wave File is Stereo\r\n"
        "--------------------------------------------\r\n",
        toolame_record,
        "\r\nHit end of audio data\r\n",
    ),
    "lame": ("LAME 3.100 64bits (http://lame.sf.net)\r\nEncoding bench.wav to bench.mp3\r\n", lame_record,
             "\r\nWriting LAME Tag...done\r\n"),
    "oggenc": ("Opening with wav module: WAV file reader\r\nEncoding \"bench.wav\" to \r\n", oggenc_record,
               "\r\n\r\nDone encoding file \"bench.ogg\"\r\n"),
    "opusenc": ("Encoding using libopus 1.3.1 (audio)\r\n", opusenc_record, "\rEncoding complete\r\n"),
    "twolame": ("LibTwoLame 0.4.0 (http://www.twolame.org/)\r\n", twolame_record, "\r\nEncoding Finished.\r\n"),
    "wavpack": ("\r\n WAVPACK  Hybrid Lossless Audio Compressor\r\n\r\ncreating bench.wv,", wavpack_record,
                "\rcreated bench.wv in 1.27 secs (lossless, 43.53%)\r\n"),
    "ffmpeg": (f"Input #0, wav, from 'bench.wav':\r\n  Duration: {FFMPEG_DURATION}, bitrate: 1411 kb/s\r\n",
               ffmpeg_record,
               "\r\nvideo:0kB audio:4698kB subtitle:0kB other streams:0kB global headers:0kB "
               "muxing overhead: 1.091908%\r\n"),
    "sox": ("\r\nInput File     : 'bench.wav'\r\nChannels       : 2\r\n\r\n", sox_record, "\r\nDone.\r\n"),
    "flake": ("\r\nFlake: FLAC audio encoder\r\nversion 0.11\r\n\r\nsamples: 13230000 (5m0.000s)\r\n", flake_record,
              "\rprogress: 100% | ratio: 0.490 | bitrate: 691.8 kbps | bytes: 25942273 \r\n\r\n"),
}


# For the measurements: the bytes of one record, to turn a byte rate into
# records, and the update rate at which the age of the reports is measured.
# A figure's record is complete when the next update begins, so a report
# is at least one update old.
RECORD_BYTES = {"flac": 48, "musepack": 80, "toolame": 7, "lame": 140, "oggenc": 31, "opusenc": 99,
                "twolame": 30, "wavpack": 24, "ffmpeg": 76, "sox": 80, "flake": 52}
AGE_RECORDS_PER_S = {"flac": 40, "musepack": 100, "toolame": 100, "lame": 60, "oggenc": 150, "opusenc": 1,
                     "twolame": 1500, "wavpack": 300, "ffmpeg": 2, "sox": 10, "flake": 600}


def plugin_arguments(format_name, records):
    """What the plugin is given to follow a stand-in run of N records:
    TooLAME's plugin takes the run's frames, which TooLAME never prints."""
    return ["bench.mp2", str(TOOLAME_FRAMES_PER_RECORD * records)] if format_name == "toolame" else []


def write_all(data):
    view = memoryview(data)
    while view:
        view = view[os.write(sys.stdout.fileno(), view):]


def run(format_name, records, seconds, pause):
    """Writes the run and returns the (report, write time) of every record."""
    banner, make_record, ending = FORMATS[format_name]
    write_all(banner.encode())
    time.sleep(pause)
    log = []
    start = time.monotonic()
    i = 1
    while i <= records:
        now = time.monotonic()
        due = min(records, int((now - start) * records / seconds) + 1)
        batch = []
        while i <= due:
            text, report = make_record(i, records)
            batch.append(text)
            log.append((report, now))
            i += 1
        write_all("".join(batch).encode())
        next_due = start + seconds * (i - 1) / records
        time.sleep(max(SHORTEST_SLEEP_S, next_due - time.monotonic()))
    write_all(ending.encode())
    return log


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("format", choices=sorted(FORMATS))
    parser.add_argument("--records", type=int, required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--pause", type=float, default=0.0)
    parser.add_argument("--log")
    args = parser.parse_args()
    log = run(args.format, args.records, args.seconds, args.pause)
    if args.log:
        with open(args.log, "w") as out:
            out.writelines(f"{report} {moment:.6f}\n" for report, moment in log)


if __name__ == "__main__":
    main()
