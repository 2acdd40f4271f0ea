# SPDX-License-Identifier: MIT
"""The module's structs lie in memory as vantrel.h lays them out, as a C compiler reads it."""
import ctypes
import os
import shutil
import subprocess
import sys

import pytest

from conftest import build_setting
from vantrel import _library as L

MIRRORS = {"vantrel_report": L.Report, "vantrel_plugin": L.Plugin,
           "vantrel_outcome": L.Outcome, "vantrel_run_options": L.RunOptions}


def c_program():
    lines = ["#include <stdio.h>", "#include <vantrel.h>", "int main(void) {"]
    for name, mirror in MIRRORS.items():
        lines.append(f'printf("{name} size %zu\\n", sizeof(struct {name}));')
        for field, _ in mirror._fields_:
            lines.append(f'printf("{name} {field} %zu\\n", offsetof(struct {name}, {field}));')
    return "\n".join(lines + ["return 0; }"])


def test_every_struct_has_the_header_size_and_offsets(tmp_path):
    compiler = shutil.which("cc")
    if compiler is None:
        pytest.skip("no C compiler (cc)")
    includes = [f"-I{folder}" for folder in build_setting("VANTREL_INCLUDE_DIRS").split(":")]
    source = tmp_path / "layout.c"
    source.write_text(c_program())
    subprocess.run([compiler, "-std=c99", *includes, "-o", tmp_path / "layout", source], check=True)
    printed = subprocess.run([tmp_path / "layout"], check=True, capture_output=True, text=True).stdout
    expected = []
    for name, mirror in MIRRORS.items():
        expected.append(f"{name} size {ctypes.sizeof(mirror)}")
        expected += [f"{name} {field} {getattr(mirror, field).offset}" for field, _ in mirror._fields_]
    assert printed.splitlines() == expected


def test_a_library_of_another_major_version_is_refused(tmp_path):
    compiler = shutil.which("cc")
    if compiler is None:
        pytest.skip("no C compiler (cc)")
    source = tmp_path / "later.c"
    source.write_text("int vantrel_version(void) { return 10000; }\n")
    library = tmp_path / "libvantrel.so"
    subprocess.run([compiler, "-shared", "-fPIC", "-o", library, source], check=True)
    environment = dict(os.environ, VANTREL_LIBRARY=str(library))
    result = subprocess.run([sys.executable, "-c", "import vantrel"], env=environment,
                            capture_output=True, text=True)
    assert result.returncode != 0
    assert "libvantrel 1.x; this module is written for 0.x" in result.stderr
