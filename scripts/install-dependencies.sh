#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages Mirelo needs to build, test and run its examples,
# skipping those already present. Pass --tests to add what the test suite needs, --checks
# for what the source checks need, --packages for building the Debian packages.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config extra-cmake-modules
          qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
          qt6-declarative-dev libqt6opengl6-dev libgl-dev qt6-qpa-plugins flex bison
          qt6-declarative-dev-tools qml6-module-qtqml-models qml6-module-qtqml-workerscript
          qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
          qml6-module-qtquick-templates qml6-module-qtquick-window
          libboost1.81-dev libsqlite3-dev libpq-dev)
# Chart.js, which the feedback server's dashboard embeds.
packages+=(libjs-chart.js)
# qdoc and qhelpgenerator, for the API reference (the docs target), whose coverage check
# is a Python script.
packages+=(qt6-documentation-tools python3)
if [[ "${1:-}" == "--checks" ]]; then
    # The source checks: licences, C++ and QML layout.
    packages+=(reuse clang-format qt6-declarative-dev-tools git)
fi
if [[ "${1:-}" == "--packages" ]]; then
    # Building and checking the Debian packages.
    packages+=(debhelper dpkg-dev lintian extra-cmake-modules qt6-documentation-tools curl git)
fi
if [[ "${1:-}" == "--tests" ]]; then
    # The dashboard's page test, the server's load benchmark with its baselines and its attack driver,
    # and the backup test's sqlite3.
    packages+=(chromium wrk nginx-light python3 sqlite3)
    packages+=(qt6-httpserver-dev qt6-websockets-dev qt6-base-private-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 clang libclang-rt-14-dev binutils fonts-dejavu-core postgresql)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if (( ${#missing[@]} )); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
