#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds Mirelo and its feedback server and runs the whole loop on this machine: starts
# mirelo-server on 127.0.0.1 with its embedded store in a temporary directory, adds a
# product and two targeted surveys, lets the report example submit to it, shows the
# report as stored and the survey offered back, and tells where to open the dashboard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/server-port.sh
source "$root/scripts/server-port.sh"
modes=(NoTelemetry BasicSystemInformation BasicUsageStatistics DetailedSystemInformation DetailedUsageStatistics)

usage() {
    cat <<EOF
Usage: scripts/run-example.sh [--keep-serving] [MODE]
       scripts/run-example.sh --report-only [MODE]
       scripts/run-example.sh --help

Builds the library, its report example and the feedback server mirelo-server in
\$BUILD_DIR (default: build-example in the source tree), first installing the Debian
packages they need, and runs them with the report of telemetry MODE (default
BasicUsageStatistics). Nothing is kept: the server's database and the example's
settings live in a temporary directory that is removed at the end.

Without options: the whole loop. The server runs on 127.0.0.1; on a terminal it keeps
running, for the dashboard, until you press Enter, otherwise it stops with this script.
  --keep-serving  keep the server running until this script is interrupted (Ctrl-C
                  or SIGTERM), also when standard input is not a terminal
  --report-only   only print the data sources and the report of MODE, sending nothing

Telemetry modes, each sharing what the ones before it share and more:
  NoTelemetry                nothing; the application only asks for surveys
  BasicSystemInformation     the versions of the application, Qt, compiler and platform
  BasicUsageStatistics       how often and how long the application is used
  DetailedSystemInformation  processor, screens and OpenGL
  DetailedUsageStatistics    locale and how the application's features are used
EOF
}

refuse() {
    printf 'run-example.sh: %s\nTry '\''scripts/run-example.sh --help'\''.\n' "$*" >&2
    exit 2
}

report_only=false
keep_serving=false
mode=""
while (( $# )); do
    case "$1" in
        -h|--help) usage; exit 0 ;;
        --report-only) report_only=true ;;
        --keep-serving) keep_serving=true ;;
        -*) refuse "unknown option $1" ;;
        *) [[ -z "$mode" ]] || refuse "name one telemetry mode, not both $mode and $1"
           mode=$1 ;;
    esac
    shift
done
mode=${mode:-BasicUsageStatistics}
[[ " ${modes[*]} " == *" $mode "* ]] || refuse "unknown telemetry mode \"$mode\"; the modes are ${modes[*]}"
if $report_only && $keep_serving; then
    refuse "--keep-serving belongs to the whole loop, not to --report-only"
fi

step() { printf '\n== %s\n' "$*"; }

build="${BUILD_DIR:-$root/build-example}"
"$root/scripts/install-dependencies.sh"
step "Building the library, the report example and mirelo-server in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELO_BUILD_TESTS=OFF \
      -DMIRELO_BUILD_SERVER=ON >/dev/null
cmake --build "$build" --target mirelo-report mirelo-server
report_example="$build/examples/report/mirelo-report"
server="$build/server/mirelo-server"

work=$(mktemp -d /tmp/mirelo-example.XXXXXX)
server_pid=""
cleanup() {
    [[ -z "$server_pid" ]] || { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

# The example keeps its settings and audit log in the temporary directory, away from yours.
mkdir -m 700 "$work/runtime"
run_example() {
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/example-data" XDG_CACHE_HOME="$work/cache" \
    XDG_RUNTIME_DIR="$work/runtime" "$report_example" "$@"
}

if $report_only; then
    step "The data sources of the report example and its $mode report"
    run_example "$mode"
    exit 0
fi

product=org.example.mirelo-report
database="sqlite://$work/data/reports.db"
# The scratch server and its commands read no configuration file of this machine's.
export MIRELO_CONFIG=/dev/null
mkdir -p "$work/data"
(umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$work/token")
token=$(cat "$work/token")

step "Adding the product $product and two surveys"
"$server" product add "$product" --database "$database"
add_survey() {
    local uuid
    uuid=$("$server" survey add "$product" --database "$database" --url "$1" --target "$2")
    printf 'Survey %s\n  uuid:   %s\n  target: %s\n' "$1" "$uuid" "$2"
}
add_survey https://survey.example.org/first-steps 'startCount.value >= 1'
add_survey https://survey.example.org/power-users 'usageTime.value > 360000'
echo "mirelo-server survey list $product (uuid, state, url, target):"
"$server" survey list "$product" --database "$database"

step "Starting mirelo-server on 127.0.0.1"
"$server" serve --listen 127.0.0.1:0 --database "$database" --token-file "$work/token" 2>"$work/server.log" &
server_pid=$!
port=$(server_port "$work/server.log" "$server_pid")
cat "$work/server.log"
[[ -n "$port" ]] || { echo "mirelo-server did not start." >&2; exit 1; }

step "The example application submits its $mode report"
run_example --submit "http://127.0.0.1:$port/" "$mode"

step "The report as the server stored it"
"$server" export "$product" --database "$database"

step "The dashboard"
if [[ ! -t 0 ]] && ! $keep_serving; then
    echo "Standard input is not a terminal, so the server stops now, with this script."
    echo "Run scripts/run-example.sh --keep-serving to keep it running for the dashboard."
    exit 0
fi
echo "Open http://127.0.0.1:$port/dashboard/?product=$product#token=$token"
echo "(the part after # is the admin token; the browser keeps it and never sends it in an address)"
if $keep_serving; then
    echo "The server runs until you interrupt this script (Ctrl-C)."
    wait "$server_pid"
else
    read -r -p "The server runs until you press Enter. " _
fi
