#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Installs the Debian packages in DEBS with apt, which brings their own dependencies
# along, builds and runs the install tests' consumers against /usr, starts mirelo-server
# from the installed unit's command line, and purges the packages, which must take the
# server's token and state with them. Runs only inside a fresh throwaway root made by
# scripts/debian-root.sh (scripts/check-packages.sh sees to it).
#
#   scripts/packages/use.sh DEBS
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 DEBS" >&2; exit 2; }
# shellcheck source=scripts/packages/throwaway-root.sh
source "$(dirname "$0")/throwaway-root.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/server-port.sh
source "$root/scripts/server-port.sh"
debs=$(cd "$1" && pwd)
packages=(libmirelocore6 libmirelowidgets6 qml6-module-org-nordra-mirelo libmirelo-dev mirelo-doc mirelo-server)

echo "== installing the packages"
files=()
for package in "${packages[@]}"; do
    files+=("$(ls "$debs/${package}_"*.deb)")
done
apt-get update -qq
# What the consumers need of their own: their build tools, and Qt Qml for the QML one,
# whose "import QtQml" brings QtQml.Models and QtQml.WorkerScript along, which Debian 12's
# packages of Qt Qml do not depend on.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${files[@]}" \
    cmake ninja-build g++ pkg-config curl \
    qt6-declarative-dev qml6-module-qtqml-models qml6-module-qtqml-workerscript >"$debs/install.log" 2>&1 ||
    { tail -n 30 "$debs/install.log"; exit 1; }

echo "== consumers against /usr"
work=$(mktemp -d /tmp/mirelo-consumers.XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
for consumer in "$root"/tests/install/*/; do
    name=$(basename "$consumer")
    if [[ -f "$consumer/CMakeLists.txt" ]]; then
        cmake -S "$consumer" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/$name.log" 2>&1 \
            && cmake --build "$work/$name" >>"$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
    else
        # A consumer that knows the libraries only through pkg-config.
        mkdir -p "$work/$name"
        # shellcheck disable=SC2046
        g++ -std=c++17 -fPIC "$consumer/main.cpp" -o "$work/$name/$name" $(pkg-config --cflags --libs MireloWidgets)
    fi
    "$work/$name/$name" >"$work/$name.out" 2>&1 ||
        { cat "$work/$name.out"; echo "$name failed against the installed packages"; exit 1; }
    echo "$name: built and ran against /usr"
done

echo "== mirelo-server from the installed unit"
unit=/usr/lib/systemd/system/mirelo-server.service
[[ -f "$unit" ]] || { echo "$unit is not installed"; exit 1; }
[[ -s /etc/mirelo-server/token ]] || { echo "the package made no token"; exit 1; }
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
grep -q '^ExecReload=.*-HUP' "$unit" || { echo "$unit does not reload with SIGHUP"; exit 1; }
# A command run by hand as the service's user reads the service's configuration file:
# the product it adds is served by the unit's command line, on a free port instead of
# 8080 (which the variable overrides).
added=$(runuser -u mirelo-server -- mirelo-server product add org.example.packaged 2>&1)
echo "$added"
[[ "$added" == *"(database in /etc/mirelo-server/mirelo-server.conf, line "* ]] \
    || { echo "product add did not read /etc/mirelo-server/mirelo-server.conf"; exit 1; }
log=$(mktemp /tmp/mirelo-server-log.XXXXXX)
command_line="env MIRELO_LISTEN=127.0.0.1:0 $exec_start"
echo "$command_line"
runuser -u mirelo-server -- $command_line 2>"$log" &
server=$!
port=$(server_port "$log" "$server")
[[ -n "$port" ]] || { cat "$log"; echo "the installed mirelo-server did not start"; exit 1; }
health=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/health")
report=$(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' --data '{}' \
    "http://127.0.0.1:$port/receiver/submit/org.example.packaged")
kill "$server"; wait "$server" || true
rm -f "$log"
[[ "$health" == 204 ]] || { echo "/health answered $health"; exit 1; }
[[ "$report" == 200 ]] || { echo "the report of the product added by hand got $report"; exit 1; }
echo "mirelo-server ran as mirelo-server from the unit's command line, answered /health, and served the product"
echo "that a command run by hand added through the same configuration file"

echo "== purging the packages"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >>"$debs/install.log" 2>&1 ||
    { tail -n 30 "$debs/install.log"; exit 1; }
for left in /etc/mirelo-server /var/lib/mirelo-server; do
    [[ ! -e "$left" ]] || { echo "purging mirelo-server left $left behind"; exit 1; }
done
echo "the packages are purged, with the server's token and state"
