#!/usr/bin/env bash
# Builds Mirelo and runs the report example: prints the registered data sources and the
# report of the telemetry mode given (default BasicUsageStatistics). Pass --help for its options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target mirelo-report

(( $# )) || set -- BasicUsageStatistics
exec "$build/examples/report/mirelo-report" "$@"
