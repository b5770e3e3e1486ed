#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Load benchmark of mirelo-server on loopback. In one run it measures, with wrk posting a
# report of 50 data sources:
#   - nginx answering 204 from its configuration (the machine's baseline),
#   - mirelo-server's empty route, GET /health answering 204 (what its HTTP stack alone can do),
#     and the report posted for an unknown product (read, refused, not stored),
#   - report ingestion into SQLite and into a throwaway PostgreSQL,
# and prints reports per second, p99 latency, the ratios and the server's peak memory.
# The server's I/O threads, nginx's workers and wrk's threads are the same number (--threads,
# by default a third of the processors and at most four). Where there are processors
# enough, the server and nginx run on the same THREADS+1 processors (one more for the
# server's writer) and wrk on THREADS others, so that neither side starves the other.
#
# Usage: bench/server/run-load.sh [--server PATH] [--duration SECONDS] [--connections N] [--threads N]
# Without --server, mirelo-server is built in Release mode in build-bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/server"

server=""
duration=10
connections=100
threads=$(( $(nproc) / 3 < 1 ? 1 : $(nproc) / 3 > 4 ? 4 : $(nproc) / 3 ))
while (( $# )); do
    case "$1" in
        --server) server="$2"; shift 2 ;;
        --duration) duration="$2"; shift 2 ;;
        --connections) connections="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unknown option $1; try --help." >&2; exit 2 ;;
    esac
done
(( duration > 0 && duration <= 120 )) || { echo "--duration must be 1..120 seconds." >&2; exit 2; }
(( threads > 0 && threads <= 64 )) || { echo "--threads must be 1..64." >&2; exit 2; }

for tool in wrk nginx; do
    command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
done
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$pgbin/initdb" ]] || { echo "PostgreSQL is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }

if [[ -z "$server" ]]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELO_BUILD_TESTS=OFF \
          -DMIRELO_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$root/build-bench" --target mirelo-server >/dev/null
    server="$root/build-bench/server/mirelo-server"
fi

work=$(mktemp -d /tmp/mirelo-load.XXXXXX)
chmod 755 "$work"
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ -f "$work/pg/PG_VERSION" ]]; then
        as_postgres "$pgbin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

as_postgres() {
    if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for_port() {
    local port=$1 pid=$2
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { echo "The process on port $port ended early." >&2; return 1; }
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "Nothing answers on port $port." >&2
    return 1
}

# Runs wrk against a URL (with GET when the second argument is "get", otherwise posting the
# report) and leaves its RESULT line's fields in the variables of that name.
load() {
    local url=$1 line
    if [[ "${2:-}" == get ]]; then export MIRELO_LOAD_GET=1; else unset MIRELO_LOAD_GET; fi
    line=$($on_client wrk --threads "$threads" --connections "$connections" --duration "${duration}s" --timeout 5s \
               --script "$here/report.lua" "$url" | grep '^RESULT ')
    eval "${line#RESULT }"
    rps=$(( requests * 1000000 / duration_us ))
}

peak_rss_mib() {
    awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

token="$work/token"
head -c 32 /dev/urandom | base64 | tr -d '/+=' > "$token"
chmod 600 "$token"
product=org.example.load

# Starts mirelo-server on a database and leaves its pid in server_pid and its port in
# server_port; port 0 lets it pick a free one, which it names in its start-up line.
start_server() {
    local database=$1 name=$2
    "$server" product add "$product" --database "$database" >/dev/null
    $on_server "$server" serve --listen 127.0.0.1:0 --database "$database" --token-file "$token" \
        --threads "$server_threads" >"$work/$name.log" 2>&1 &
    server_pid=$!
    started+=("$server_pid")
    server_port=""
    for _ in $(seq 100); do
        server_port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/$name.log")
        [[ -n "$server_port" ]] && return 0
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "mirelo-server did not start:" >&2
    cat "$work/$name.log" >&2
    return 1
}

stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}

stored_reports() {
    "$server" export "$product" --database "$1" | wc -l
}

declare -A figures
# Records the last run's figures; with "refusals-expected" answers of 4xx do not count as failures.
record() {
    local name=$1
    [[ "${2:-}" != refusals-expected ]] || non2xx=0
    if (( non2xx || socket_errors )); then
        echo "$name: $non2xx error answers and $socket_errors socket errors; see $work" >&2
        trap - EXIT
        exit 1
    fi
    figures[$name.rps]=$rps
    figures[$name.p99]=$(awk -v us="$p99_us" 'BEGIN { printf "%.2f", us / 1000 }')
    printf '  %-22s %9d reports/s   p99 %7s ms\n' "$name" "$rps" "${figures[$name.p99]}"
}

server_threads=$threads
on_server=""
on_client=""
placement="not pinned: too few processors"
if (( $(nproc) >= 2 * threads + 1 )) && command -v taskset >/dev/null; then
    on_server="taskset -c 0-$threads"
    on_client="taskset -c $(( threads + 1 ))-$(( 2 * threads ))"
    placement="server and nginx on processors 0-$threads, wrk on $(( threads + 1 ))-$(( 2 * threads ))"
fi
echo "$(nproc) processors; wrk: $threads threads, $connections connections, ${duration} s per run;" \
     "server: $server_threads I/O threads (and its writer); nginx: $server_threads workers; $placement"

# nginx, answering 204 from its configuration.
mkdir -p "$work/nginx/logs"
nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes $server_threads;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$nginx_port;
        location / { return 204; }
    }
}
EOF
$on_server nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
nginx_pid=$!
started+=("$nginx_pid")
wait_for_port "$nginx_port" "$nginx_pid"
load "http://127.0.0.1:$nginx_port/health" get
record "nginx 204"
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true

# SQLite: the empty route first, then ingestion, on the same server process.
sqlite="sqlite://$work/reports.db"
start_server "$sqlite" sqlite
load "http://127.0.0.1:$server_port/health" get
record "empty route"
# The same report posted for a product the server does not know: read and refused (404),
# nothing parsed or stored. The gap to the empty route is the cost of the request body.
load "http://127.0.0.1:$server_port/receiver/submit/org.example.unknown"
record "report refused (404)" refusals-expected
load "http://127.0.0.1:$server_port/receiver/submit/$product"
acknowledged=$requests
record "SQLite ingestion"
echo "  (each report is $body_bytes bytes of JSON)"
sqlite_rss=$(peak_rss_mib "$server_pid")
stop_server
sqlite_stored=$(stored_reports "$sqlite")

# PostgreSQL, in a temporary cluster of its own.
pg_port=$(free_port)
mkdir "$work/pg"
chown postgres: "$work/pg" 2>/dev/null || true
as_postgres "$pgbin/initdb" -D "$work/pg" --auth=trust --username=postgres --encoding=UTF8 >/dev/null
as_postgres "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
    -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null
as_postgres "$pgbin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres mirelo
postgres="postgresql://postgres@127.0.0.1:$pg_port/mirelo"
start_server "$postgres" postgres
load "http://127.0.0.1:$server_port/receiver/submit/$product"
postgres_acknowledged=$requests
record "PostgreSQL ingestion"
postgres_rss=$(peak_rss_mib "$server_pid")
stop_server
postgres_stored=$(stored_reports "$postgres")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r >= g) ? "met" : "MISSED" }'; }
sqlite_ratio=$(ratio "${figures[SQLite ingestion.rps]}" "${figures[empty route.rps]}")
postgres_ratio=$(ratio "${figures[PostgreSQL ingestion.rps]}" "${figures[empty route.rps]}")
stack_ratio=$(ratio "${figures[empty route.rps]}" "${figures[nginx 204.rps]}")
echo
echo "Ratios"
echo "  SQLite ingestion / empty route:     $sqlite_ratio (goal >= 0.5: $(verdict "$sqlite_ratio" 0.5))"
echo "  PostgreSQL ingestion / empty route: $postgres_ratio"
echo "  SQLite ingestion / report refused:  $(ratio "${figures[SQLite ingestion.rps]}" "${figures[report refused (404).rps]}")"
echo "  empty route / nginx 204:            $stack_ratio (goal >= 0.8: $(verdict "$stack_ratio" 0.8))"
echo
echo "Peak memory (VmHWM) of the server under $connections connections"
echo "  SQLite:     $sqlite_rss MiB (goal < 100: $(awk -v m="$sqlite_rss" 'BEGIN { print (m < 100) ? "met" : "MISSED" }'))"
echo "  PostgreSQL: $postgres_rss MiB (goal < 100: $(awk -v m="$postgres_rss" 'BEGIN { print (m < 100) ? "met" : "MISSED" }'))"
echo
echo "Stored reports (at least the answers wrk counted): SQLite $sqlite_stored ($acknowledged answered)," \
     "PostgreSQL $postgres_stored ($postgres_acknowledged answered)"
