#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds Mirelo and its feedback server and runs the whole loop on this machine: starts
# mirelo-server on 127.0.0.1 with its embedded store in a temporary directory, adds a
# product and two targeted surveys, lets the report example submit to it, shows the
# report as stored and the survey offered back, and tells where to open the dashboard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<EOF
Usage: scripts/run-example.sh [MODE]
       scripts/run-example.sh --report-only [MODE]
       scripts/run-example.sh --help

Without options: the whole loop with the report of telemetry MODE (default
BasicUsageStatistics). On a terminal the server keeps running, for the dashboard,
until you press Enter.
--report-only: only print the data sources and the report of MODE, sending nothing.

The report example's own options and the telemetry modes:
EOF
}

"$root/scripts/install-dependencies.sh"
build="${BUILD_DIR:-$root/build-example}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELO_BUILD_TESTS=OFF -DMIRELO_BUILD_SERVER=ON >/dev/null
cmake --build "$build" --target mirelo-report mirelo-server
report_example="$build/examples/report/mirelo-report"
server="$build/server/mirelo-server"

case "${1:-}" in
    -h|--help)
        usage
        exec "$report_example" --help ;;
    --report-only)
        shift
        (( $# )) || set -- BasicUsageStatistics
        exec "$report_example" "$@" ;;
esac
mode=${1:-BasicUsageStatistics}
product=org.example.mirelo-report

work=$(mktemp -d /tmp/mirelo-example.XXXXXX)
server_pid=""
cleanup() {
    [[ -z "$server_pid" ]] || { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

database="sqlite://$work/data/reports.db"
mkdir -p "$work/data"
(umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$work/token")
token=$(cat "$work/token")
step() { printf '\n== %s\n' "$*"; }

step "Adding the product $product and two surveys"
"$server" product add "$product" --database "$database"
"$server" survey add "$product" --database "$database" \
    --url https://survey.example.org/first-steps --target 'startCount.value >= 1'
"$server" survey add "$product" --database "$database" \
    --url https://survey.example.org/power-users --target 'usageTime.value > 360000'
"$server" survey list "$product" --database "$database"

step "Starting mirelo-server on 127.0.0.1"
"$server" serve --listen 127.0.0.1:0 --database "$database" --token-file "$work/token" 2>"$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
    [[ -n "$port" ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
cat "$work/server.log"
[[ -n "$port" ]] || { echo "mirelo-server did not start." >&2; exit 1; }

# The example keeps its settings and audit log in the temporary directory, away from yours.
step "The example application submits its $mode report"
mkdir -m 700 "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/example-data" XDG_CACHE_HOME="$work/cache" \
XDG_RUNTIME_DIR="$work/runtime" "$report_example" --submit "http://127.0.0.1:$port/" "$mode"

step "The report as the server stored it"
"$server" export "$product" --database "$database"

dashboard="http://127.0.0.1:$port/dashboard/?product=$product#token=$token"
step "The dashboard"
echo "Open $dashboard"
echo "(the part after # is the admin token; the browser keeps it and never sends it in an address)"
if [[ -t 0 && -t 1 ]]; then
    read -r -p "The server runs until you press Enter. " _
fi
