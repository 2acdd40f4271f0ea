# SPDX-License-Identifier: MIT
# Shortcuts around the CMake build for those who do not use CMake daily.
.PHONY: all demo test test-sanitize install clean

all:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j

demo:
	bash scripts/demo

test:
	bash scripts/test

test-sanitize:
	bash scripts/test --sanitize

install: all
	cmake --install build

clean:
	rm -rf build build-sanitize
