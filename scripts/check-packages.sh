#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages of RELEASE (bookworm or trixie; by default this machine's
# own) from a copy of the tree, checks them with lintian, and installs, uses and purges
# them, each step in a throwaway root of that release (scripts/debian-root.sh): this
# machine's own packages and data are never touched. The packages are built where only
# the build dependencies that debian/control names are installed, and installed where
# nothing of Mirelo's is: apt brings their dependencies along, as on a fresh system. That last step
# runs from a second root that plays an operator's machine with mirelo-server installed
# and in use, which must keep the server, its token and its data. The packages are left
# in OUT_DIR (default: build-packages/RELEASE/ of the tree). CXXFLAGS, when set, is added
# to the flags the packages are built with (CI sets -Werror). Needs root.
#
#   scripts/check-packages.sh [RELEASE]
#   scripts/check-packages.sh --use-only DEBS [RELEASE]   installs, uses and purges DEBS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

debs=""
if [[ "${1:-}" == --use-only ]]; then
    [[ $# -ge 2 ]] || { echo "usage: $0 [--use-only DEBS] [RELEASE]" >&2; exit 2; }
    debs=$(cd "$2" && pwd)
    shift 2
fi
release=${1:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
out="${OUT_DIR:-$root/build-packages/$release}"
roots="$out/roots"
mkdir -p "$roots"
made=()
remove_roots() {
    for dir in "${made[@]}"; do
        "$root/scripts/debian-root.sh" remove "$dir"
    done
}
trap remove_roots EXIT
# A fresh root of KIND at DIR, removed again when the script ends however it ends.
fresh_root() {
    made+=("$2")
    "$root/scripts/debian-root.sh" make "$release" "$1" "$2"
}

if [[ -n "$debs" ]]; then
    fresh_root base "$roots/use"
    "$root/scripts/debian-root.sh" run "$roots/use" -- scripts/packages/use.sh "$debs"
    exit 0
fi

rm -rf "$out/source" "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mkdir -p "$out/source"
# The tree as committed plus local changes, without build directories.
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -C "$out/source" -xf -

echo "== the packages of $release, built in a throwaway root"
fresh_root package "$roots/build"
"$root/scripts/debian-root.sh" run "$roots/build" "DEB_CXXFLAGS_APPEND=${CXXFLAGS:-}" -- \
    scripts/packages/build.sh "$out"

echo "== installed and used from an operator's machine with mirelo-server in use"
fresh_root base "$roots/operator"
"$root/scripts/debian-root.sh" run "$roots/operator" -- scripts/packages/operator-machine.sh setup "$out"
"$root/scripts/debian-root.sh" run "$roots/operator" -- scripts/check-packages.sh --use-only "$out" "$release"
"$root/scripts/debian-root.sh" run "$roots/operator" -- scripts/packages/operator-machine.sh check
