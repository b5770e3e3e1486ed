#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds Mirelo with its tests and runs the whole suite. Extra arguments go to cmake's
# configure step (for example -DMIRELO_SANITIZE=ON); BUILD_DIR chooses the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --tests

build="${BUILD_DIR:-$root/build-tests}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRELO_BUILD_TESTS=ON -DMIRELO_DEVELOPER_BUILD=ON \
      -DMIRELO_BUILD_BENCHMARKS=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
