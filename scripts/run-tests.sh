#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds Mirelo with its tests and runs the whole suite. Extra arguments go to cmake's
# configure step (for example -DMIRELO_SANITIZE=ON); BUILD_DIR chooses the build directory,
# CXX the compiler, CMAKE_BUILD_PARALLEL_LEVEL the build's jobs (by default Ninja's) and
# CTEST_PARALLEL_LEVEL the tests run at once (by default one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --tests

build="${BUILD_DIR:-$root/build-tests}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRELO_BUILD_TESTS=ON -DMIRELO_DEVELOPER_BUILD=ON \
      -DMIRELO_BUILD_BENCHMARKS=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300
