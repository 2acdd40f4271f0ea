# SPDX-License-Identifier: MIT
"""What the tests need from the build: the FLAC plugin and the build tree."""
import os

import pytest


def build_setting(name):
    value = os.environ.get(name)
    if not value:
        pytest.skip(f"{name} is not set: run the tests through CTest")
    return value


@pytest.fixture
def flac_plugin():
    return [os.path.join(build_setting("VANTREL_PLUGIN_BUILD_DIR"), "Vantrel_plugin-flac")]
