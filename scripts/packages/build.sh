#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages from the copy of the tree in OUT/source and checks them with
# lintian; the packages are left in OUT. Runs inside a throwaway root of the "package"
# kind of scripts/debian-root.sh, which holds the build dependencies that debian/control
# names and nothing else of the project's (scripts/check-packages.sh sees to it).
#
#   scripts/packages/build.sh OUT
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 OUT" >&2; exit 2; }
# shellcheck source=scripts/packages/throwaway-root.sh
source "$(dirname "$0")/throwaway-root.sh"
out=$1

echo "== building the packages"
(cd "$out/source" && dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || { tail -n 60 "$out/build.log"; exit 1; }
ls "$out"/*.deb

echo "== lintian"
lintian --fail-on error,warning --suppress-tags-from-file /dev/null "$out"/*.changes
