#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages Mirelo needs to build, test and run its examples, on
# Debian 12 (bookworm) or 13 (trixie), skipping those already present. Add any of:
#   --tests     what the test suite, the sanitizer runs and the fuzzers need
#   --checks    what the source checks need
#   --packages  what building and checking the Debian packages needs
#   --roots     what making the throwaway Debian roots needs (scripts/debian-root.sh)
# --list prints the packages instead of installing them, for the release of this machine
# or the one that --release NAME gives.
set -euo pipefail

usage() {
    echo "usage: $0 [--tests] [--checks] [--packages] [--roots] [--list [--release NAME]]" >&2
    exit 2
}
tests=false checks=false for_packages=false roots=false list=false release=""
while (( $# )); do
    case "$1" in
        --tests) tests=true ;;
        --checks) checks=true ;;
        --packages) for_packages=true ;;
        --roots) roots=true ;;
        --list) list=true ;;
        --release) [[ $# -ge 2 ]] || usage; release=$2; shift ;;
        *) usage ;;
    esac
    shift
done
if [[ -z "$release" ]]; then
    # shellcheck source=/dev/null
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
case "$release" in
    # Debian 12's default Boost is 1.74; the server is tested with the newer one it also ships.
    bookworm) boost=libboost1.81-dev ;;
    trixie) boost=libboost-dev ;;
    *) echo "Mirelo's dependencies are known for Debian 12 (bookworm) and 13 (trixie), not for '$release'" >&2
       exit 1 ;;
esac

packages=(cmake ninja-build g++ pkg-config extra-cmake-modules
          qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
          qt6-declarative-dev libqt6opengl6-dev libgl-dev qt6-qpa-plugins flex bison
          qt6-declarative-dev-tools qml6-module-qtqml-models qml6-module-qtqml-workerscript
          qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
          qml6-module-qtquick-templates qml6-module-qtquick-window
          "$boost" libsqlite3-dev libpq-dev)
# Chart.js, which the feedback server's dashboard embeds.
packages+=(libjs-chart.js)
# qdoc and qhelpgenerator, for the API reference (the docs target), whose coverage and
# link checks are Python scripts.
packages+=(qt6-documentation-tools python3)
if $checks; then
    # The source checks: licences, C++ and QML layout.
    packages+=(reuse clang-format qt6-declarative-dev-tools git)
fi
if $for_packages; then
    # Building and checking the Debian packages.
    packages+=(build-essential debhelper dpkg-dev lintian extra-cmake-modules qt6-documentation-tools curl git)
fi
if $tests; then
    # The dashboard's page test, the server's load benchmark with its baselines and its attack
    # driver, and the backup test's sqlite3.
    packages+=(chromium wrk nginx-light python3 sqlite3)
    # clang with the sanitizers' and libFuzzer's runtime, whose package is named after
    # clang's version on each release.
    packages+=(qt6-websockets-dev qt6-base-private-dev xvfb xauth libgl1-mesa-dri libglx-mesa0
               clang libclang-rt-dev binutils fonts-dejavu-core postgresql)
fi
if $roots; then
    packages+=(mmdebstrap zstd)
fi

if $list; then
    printf '%s\n' "${packages[@]}" | sort -u
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if (( ${#missing[@]} )); then
    # Some names (such as libqt6opengl6-dev on Debian 13) are only provided by another package.
    provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
               sed -n 's/^ii  *//p' | tr ',' '\n' | sed 's/^ *//; s/ .*//')
    still_missing=()
    for package in "${missing[@]}"; do
        grep -qxF "$package" <<<"$provided" || still_missing+=("$package")
    done
    missing=("${still_missing[@]}")
fi
if (( ${#missing[@]} )); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
