#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages from a copy of the tree, checks them with lintian, installs
# them into this machine, builds and runs the install-test consumers against /usr, starts
# mirelo-server from the installed unit's command line, and removes the packages again,
# also when a step fails. Needs root (or sudo) for the installation. The packages are left
# in OUT_DIR (default: build-packages/ of the tree). With --remove it only removes
# packages that an interrupted run left installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/server-port.sh
source "$root/scripts/server-port.sh"

out="${OUT_DIR:-$root/build-packages}"
packages=(libmirelocore6 libmirelowidgets6 qml6-module-org-nordra-mirelo libmirelo-dev mirelo-doc mirelo-server)
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

remove_packages() {
    local installed=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" && installed+=("$package")
    done
    if (( ${#installed[@]} )); then
        echo "Removing: ${installed[*]}"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq "${installed[@]}" >/dev/null
    fi
}

if [[ "${1:-}" == "--remove" ]]; then
    remove_packages
    exit 0
fi
"$root/scripts/install-dependencies.sh" --packages

rm -rf "$out"
mkdir -p "$out/source"
# The tree as committed plus local changes, without build directories.
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -C "$out/source" -xf -

echo "== building the packages"
(cd "$out/source" && dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || { tail -n 60 "$out/build.log"; exit 1; }
ls "$out"/*.deb

echo "== lintian"
lintian --fail-on error,warning --suppress-tags-from-file /dev/null "$out"/*.changes

echo "== installing the packages"
trap remove_packages EXIT
remove_packages
debs=("$out"/*.deb)
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${debs[@]/*-dbgsym_*}" >/dev/null

echo "== consumers against /usr"
work="$out/consumers"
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
    "$work/$name/$name" || { echo "$name failed against the installed packages"; exit 1; }
    echo "$name: built and ran against /usr"
done

echo "== mirelo-server from the installed unit"
unit=/lib/systemd/system/mirelo-server.service
[[ -f "$unit" ]] || { echo "$unit is not installed"; exit 1; }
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
