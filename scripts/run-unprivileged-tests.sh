#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Runs the test programs with cases that file permissions decide (a settings file or folder
# that cannot be read or written) as the unprivileged user nobody, since permissions do not
# stop root, and names every case that still skips. For a suite run as root, after
# scripts/run-tests.sh; BUILD_DIR chooses the build directory (build-tests by default).
# Run as another user it has nothing to add: the suite ran these cases as that user.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build-tests}"
programs=(tests/provider/tst_storagefaults tests/provider/tst_settingsfile)

if [[ $(id -u) -ne 0 ]]; then
    echo "run as $(id -un): the suite ran the permission cases itself"
    exit 0
fi

# The programs and the library they load, where nobody can read them: the checkout and
# the build directory may be closed to other users.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"
cp -P "$build"/lib/libMireloCore.so* "$stage"/
status=0
for program in "${programs[@]}"; do
    name=$(basename "$program")
    cp "$build/$program" "$stage/$name"
    log="$stage/$name.log"
    if ! (cd "$stage" && env LD_LIBRARY_PATH="$stage" QT_QPA_PLATFORM=offscreen \
            setpriv --reuid=nobody --regid=nogroup --clear-groups "./$name" > "$log" 2>&1); then
        cat "$log"
        status=1
    fi
    grep -E '^(Totals|FAIL!)' "$log" | sed "s/^/$name as nobody: /"
    grep -E '^SKIP ' "$log" | sed "s/^SKIP *: /still skipped as nobody: /" || true
done
exit "$status"
