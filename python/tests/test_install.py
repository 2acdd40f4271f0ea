# SPDX-License-Identifier: MIT
"""The module as a user installs it: by cmake --install to a prefix, and by pip."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import build_setting

CHECK = ("import vantrel; print(vantrel.version()); "
         "print(vantrel.find_plugin('flac')[0]); print(vantrel.__file__)")


def clean_environment(**settings):
    """The user's environment: none of the build's settings that point at the library."""
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith("VANTREL_") and name not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    environment.update(settings)
    return environment


def test_the_module_of_a_prefix_install_finds_the_library_and_plugins_of_that_prefix(tmp_path):
    build = build_setting("VANTREL_BUILD_DIR")
    if shutil.which("cmake") is None:
        pytest.skip("cmake is missing")
    prefix = tmp_path / "prefix"
    # Installs from the build folder take the C++ tests' lock in turn: each
    # writes its manifests into that folder.
    lock = os.path.join(build, "install-from-tests.lock")
    subprocess.run(["flock", lock, "cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
    module_dir = prefix / build_setting("VANTREL_PYTHON_DIR")
    result = subprocess.run([sys.executable, "-c", CHECK], check=True, capture_output=True, text=True,
                            env=clean_environment(PYTHONPATH=str(module_dir), PYTHONDONTWRITEBYTECODE="1"))
    version, plugin, module = result.stdout.splitlines()
    assert version == subprocess.run([sys.executable, "-c", "import vantrel; print(vantrel.version())"],
                                     check=True, capture_output=True, text=True).stdout.strip()
    assert os.path.realpath(plugin) == os.path.realpath(prefix / "bin" / "Vantrel_plugin-flac")
    assert module.startswith(str(module_dir))


def test_pip_installs_the_module_without_the_network(tmp_path):
    if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode != 0:
        pytest.skip("pip is missing (Debian: python3-pip)")
    # A copy, so that the build leaves nothing in the source tree.
    source = shutil.copytree(build_setting("VANTREL_MODULE_SOURCE"), tmp_path / "source",
                             ignore=shutil.ignore_patterns("tests", "__pycache__", "CMakeLists.txt"))
    target = tmp_path / "site"
    subprocess.run([sys.executable, "-m", "pip", "install", "--no-index", "--no-build-isolation",
                    "--no-cache-dir", "--target", target, source], check=True, capture_output=True)
    result = subprocess.run([sys.executable, "-c", CHECK], check=True, capture_output=True, text=True,
                            env=clean_environment(PYTHONPATH=str(target), PYTHONDONTWRITEBYTECODE="1",
                                                  VANTREL_LIBRARY=os.environ["VANTREL_LIBRARY"]))
    assert result.stdout.splitlines()[2].startswith(str(target))
