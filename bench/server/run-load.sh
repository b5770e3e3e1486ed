#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Load benchmark of mirelo-server on loopback, in three parts (all by default):
#   ingestion  For each store (SQLite, and PostgreSQL in a throwaway cluster with fsync on)
#              and 10, 100 and 1,000 connections, wrk posts a report of 50 data sources;
#              printed are reports per second, p50/p99, the server's peak memory and its
#              processor time per report stored (which a disk's drift leaves alone). Then
#              the store alone (bench_ingestfloor) inserts the same rows in transactions of
#              the server's mean batch size, with their daily counts: the durable floor of
#              that store in the same run. Goal: at least 0.8 of the floor at 100 and 1,000
#              connections, p99 < 50 ms at 100. The "bare" floor leaves the counts out.
#              The disk's speed drifts by a third within minutes, so each measurement is
#              taken in --rounds rounds (3), the server's run each time next to its floors,
#              and the median ratio is printed with those of every round.
#   purge      On PostgreSQL with --purge-rows old reports (4,000,000 of --purge-row-bytes,
#              1,000, by default), the p99 of ingestion at 100 connections without and with
#              `mirelo-server purge` deleting them meanwhile, over 3x --duration each, in
#              --rounds rounds. Goal: within 2x. Each round then measures PostgreSQL alone
#              beside the same drops: 100 pgbench clients committing a report each.
#   stall      On PostgreSQL with its processes stopped (SIGSTOP), 1,000 connections post
#              1 MB reports for --duration seconds: the answers they got and the server's
#              peak memory.
# The server's I/O threads and wrk's threads are the same number (--threads, by default a
# third of the processors and at most four). Where there are processors enough, the server
# runs on THREADS+1 processors (one more for its writer) and wrk on THREADS others.
#
# Usage: bench/server/run-load.sh [--server PATH] [--floor PATH] [--build-dir DIR]
#            [--duration SECONDS] [--threads N] [--rounds N] [--purge-rows N]
#            [--purge-row-bytes N] [ingestion] [purge] [stall]
# Without --server, mirelo-server and bench_ingestfloor are built in Release mode in
# --build-dir (by default ~/.cache/mirelo/build-bench, outside the sources). The databases
# and logs go to a fresh folder in $TMPDIR (by default /tmp), so that another disk can be
# measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The servers measured read no configuration file of this machine's.
export MIRELO_CONFIG=/dev/null
here="$root/bench/server"

server=""
floor=""
build_dir="${XDG_CACHE_HOME:-$HOME/.cache}/mirelo/build-bench"
duration=10
purge_rows=4000000
purge_row_bytes=1000
rounds=3
threads=$(( $(nproc) / 3 < 1 ? 1 : $(nproc) / 3 > 4 ? 4 : $(nproc) / 3 ))
parts=()
while (( $# )); do
    case "$1" in
        --server) server="$2"; shift 2 ;;
        --floor) floor="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --duration) duration="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --purge-rows) purge_rows="$2"; shift 2 ;;
        --purge-row-bytes) purge_row_bytes="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        ingestion|purge|stall) parts+=("$1"); shift ;;
        -h|--help) sed -n '4,34p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unknown option $1; try --help." >&2; exit 2 ;;
    esac
done
(( ${#parts[@]} )) || parts=(ingestion purge stall)
(( duration > 0 && duration <= 120 )) || { echo "--duration must be 1..120 seconds." >&2; exit 2; }
(( threads > 0 && threads <= 64 )) || { echo "--threads must be 1..64." >&2; exit 2; }
(( rounds > 0 && rounds <= 9 )) || { echo "--rounds must be 1..9." >&2; exit 2; }
(( purge_rows > 0 && purge_rows <= 20000000 )) || { echo "--purge-rows must be 1..20000000." >&2; exit 2; }
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }

command -v wrk >/dev/null || { echo "wrk is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$pgbin/initdb" ]] || { echo "PostgreSQL is missing: run scripts/install-dependencies.sh --tests" >&2; exit 1; }

if [[ -z "$server" || -z "$floor" ]]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELO_BUILD_TESTS=OFF \
          -DMIRELO_BUILD_EXAMPLES=OFF -DMIRELO_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build_dir" --target mirelo-server bench_ingestfloor >/dev/null
    server=${server:-"$build_dir/server/mirelo-server"}
    floor=${floor:-"$build_dir/bench/server/bench_ingestfloor"}
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-load.XXXXXX")
chmod 755 "$work"
started=()
cleanup() {
    [[ -z "${stalled:-}" ]] || kill -CONT $stalled 2>/dev/null || true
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

server_threads=$threads
on_server=""
on_client=""
on_postgres=""
placement="not pinned: too few processors"
if (( $(nproc) >= 2 * threads + 1 )) && command -v taskset >/dev/null; then
    on_server="taskset -c 0-$threads"
    on_client="taskset -c $(( threads + 1 ))-$(( 2 * threads ))"
    placement="server on processors 0-$threads, wrk on $(( threads + 1 ))-$(( 2 * threads ))"
    # PostgreSQL gets processors of its own, the same for the server's run and the floor's.
    if (( $(nproc) >= 3 * threads + 1 )); then
        on_postgres="taskset -c $(( 2 * threads + 1 ))-$(( 3 * threads ))"
        placement="$placement, PostgreSQL on $(( 2 * threads + 1 ))-$(( 3 * threads ))"
    fi
fi
echo "$(nproc) processors; wrk: $threads threads, ${duration} s per run; server: $server_threads I/O threads" \
     "(and its writer); $placement"

# Runs wrk posting the report with CONNECTIONS to URL and leaves its RESULT line's fields in
# the variables of that name.
load() {
    local url=$1 connections=$2 seconds=${3:-$duration} line
    line=$($on_client wrk --threads "$threads" --connections "$connections" --duration "${seconds}s" \
               --timeout 15s --script "$here/report.lua" "$url" | grep '^RESULT ')
    eval "${line#RESULT }"
    rps=$(( requests * 1000000 / duration_us ))
}

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
peak_rss_mib() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
# The middle of the numbers given (the lower one of the two middles for an even count), and
# the largest; a trailing "?" is kept out of the comparison and in the answer.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }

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

databases=0
pg_url=""
# A fresh database of the engine, its URL in $database.
fresh_database() {
    databases=$(( databases + 1 ))
    if [[ $1 == sqlite ]]; then
        database="sqlite://$work/reports-$databases.db"
    else
        start_postgres
        as_postgres "$pgbin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres "mirelo$databases"
        database="postgresql://postgres@127.0.0.1:$pg_port/mirelo$databases"
    fi
}

# Removes a database that fresh_database made, once measured: a run at full speed writes
# about a gigabyte a minute.
drop_database() {
    if [[ $1 == sqlite://* ]]; then
        rm -f "${1#sqlite://}" "${1#sqlite://}-wal" "${1#sqlite://}-shm"
    else
        as_postgres "$pgbin/dropdb" -h 127.0.0.1 -p "$pg_port" -U postgres "${1##*/}"
    fi
}

start_postgres() {
    [[ -z "$pg_url" ]] || return 0
    pg_port=$(free_port)
    mkdir "$work/pg"
    chown postgres: "$work/pg" 2>/dev/null || true
    as_postgres "$pgbin/initdb" -D "$work/pg" --auth=trust --username=postgres --encoding=UTF8 >/dev/null
    as_postgres $on_postgres "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
        -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null
    pg_url="postgresql://postgres@127.0.0.1:$pg_port"
}

psql_on() { psql -X -q -v ON_ERROR_STOP=1 -d "$1" "${@:2}"; }

# Each measurement starts with nothing of the one before left to write out: PostgreSQL's
# checkpoint (the WAL of a run at full speed is about its max_wal_size) and the page cache.
settle_disk() {
    [[ -z "$pg_url" ]] || psql_on "$pg_url/postgres" -c CHECKPOINT
    sync
}

# Where the schema keeps PostgreSQL's reports in monthly partitions, makes those for the
# days from FIRST to LAST (milliseconds), as the server does for what it inserts.
prepare_partitions() {
    local engine=$1 first=$2 last=$3
    [[ $engine == postgresql ]] || return 0
    [[ $(psql_on "$database" -At -c "SELECT relkind FROM pg_class WHERE relname = 'reports'") == p ]] || return 0
    psql_on "$database" -c "SELECT mirelo_report_partition(day)
        FROM generate_series($first::bigint, $last::bigint, 86400000::bigint) AS day" >/dev/null
}

if wants ingestion; then
    echo
    echo "Ingestion against the store's durable floor (same rows, same batch size, same run; median of" \
         "$rounds rounds, each the server's run and then the floors')"
    printf '  %-10s %6s %10s %8s %8s %8s %7s %7s %10s %6s %10s %6s  %s\n' store conns reports/s "p50 ms" \
        "p99 ms" "peak MiB" "cpu us" batch "floor/s" ratio "bare/s" ratio "ratio by round"
    for engine in sqlite postgresql; do
        for connections in 10 100 1000; do
            rates=() p50s=() p99s=() peaks=() cpus=() batches=() floor_rates=() ratios=() bare_rates=() bare_ratios=()
            for (( round = 1; round <= rounds; ++round )); do
                fresh_database "$engine"
                served=$database
                start_server "$served" "$engine-$connections-$round"
                settle_disk
                load "http://127.0.0.1:$server_port/receiver/submit/$product" "$connections"
                if (( non2xx || socket_errors )); then
                    echo "$engine, $connections connections: $non2xx error answers, $socket_errors socket errors" >&2
                    exit 1
                fi
                rates+=("$rps") p50s+=("$p50_us") p99s+=("$p99_us") peaks+=("$(peak_rss_mib "$server_pid")")
                cpu_ticks=$(awk '{ print $14 + $15 }' "/proc/$server_pid/stat")
                stop_server
                line=$(grep -o 'stored [0-9]* reports in [0-9]* commits' "$work/$engine-$connections-$round.log" ||
                           true)
                if [[ -n "$line" ]]; then
                    read -r _ stored _ _ commits _ <<<"$line"
                    batch=$(( (stored + commits / 2) / commits ))
                    cpus+=("$(awk -v t="$cpu_ticks" -v hz="$(getconf CLK_TCK)" -v n="$stored" \
                                  'BEGIN { printf "%.1f", t / hz * 1e6 / n }')")
                else
                    batch="$(( connections / 2 ))?"
                    cpus+=("?")
                fi
                batches+=("$batch")
                for variant in "" bare; do
                    fresh_database "$engine"
                    "$server" product add "$product" --database "$database" >/dev/null
                    prepare_partitions "$engine" "$(( $(date +%s) * 1000 ))" "$(( ($(date +%s) + 86400) * 1000 ))"
                    settle_disk
                    floor_line=$($on_server "$floor" "$served" "$database" "${batch%\?}" "$duration" $variant |
                                     grep '^FLOOR ')
                    eval "${floor_line#FLOOR }"
                    floor_rps=$(( rows * 1000000 / duration_us ))
                    ratio=$(awk -v a="$rps" -v b="$floor_rps" 'BEGIN { printf "%.2f", a / b }')
                    if [[ -z $variant ]]; then
                        floor_rates+=("$floor_rps") ratios+=("$ratio")
                    else
                        bare_rates+=("$floor_rps") bare_ratios+=("$ratio")
                    fi
                    drop_database "$database"
                done
                drop_database "$served"
            done
            # The worst p99 and peak of the rounds, as the goal bounds every run.
            printf '  %-10s %6d %10d %8s %8s %8s %7s %7s %10d %6s %10d %6s  %s\n' "$engine" "$connections" \
                "$(median "${rates[@]}")" "$(ms "$(median "${p50s[@]}")")" "$(ms "$(largest "${p99s[@]}")")" \
                "$(largest "${peaks[@]}")" "$(median "${cpus[@]}")" "$(median "${batches[@]}")" \
                "$(median "${floor_rates[@]}")" \
                "$(median "${ratios[@]}")" "$(median "${bare_rates[@]}")" "$(median "${bare_ratios[@]}")" \
                "${ratios[*]}"
        done
    done
    echo "  (each report is $body_bytes bytes of JSON; a batch with ? is a guess: the server did not log it;"
    echo "  p99 and peak memory are the worst round's)"
fi

# The JSON of an old report to purge, as an SQL expression.
old_report="'{\"old\": \"' || repeat('x', $purge_row_bytes) || '\"}'"

# 100 clients of PostgreSQL alone (pgbench) each committing a copy of a report that the server
# stored, over 3x --duration; leaves the transactions' p99 (ms) in the variable named.
pgbench_p99() {
    rm -f "$work"/pgbench.log*
    $on_client "$pgbin/pgbench" -n -h 127.0.0.1 -p "$pg_port" -U postgres -c 100 -j "$threads" \
        -T $(( duration * 3 )) -f "$work/commit.sql" -l --log-prefix="$work/pgbench.log" "${database##*/}" \
        >/dev/null 2>&1
    printf -v "$1" '%s' "$(cat "$work"/pgbench.log* | awk '{ print $3 / 1000 }' | sort -g |
                            awk '{ v[NR] = $1 } END { printf "%.1f", v[int(NR * 0.99)] }')"
}

# The purge's floor: what dropping the same reports does to PostgreSQL alone. Twelve tables
# of a month's old rows each, with the partitions' indexes, are dropped one by one with the
# purge's rests while 100 clients commit a report each, and without. Leaves the p99s (ms) in
# floor_quiet and floor_drops.
purge_floor() {
    fresh_database postgresql
    local month
    psql_on "$database" -c "CREATE TABLE recent (id BIGSERIAL, product TEXT, received_at BIGINT, data TEXT)" \
        -c "CREATE TABLE sample (data TEXT)"
    # The same text as the server's rows: PostgreSQL compresses what it stores of them.
    psql_on "$database" -v report="$(cat "$work/report.json")" <<<"INSERT INTO sample VALUES (:'report');"
    for (( month = 1; month <= 12; ++month )); do
        psql_on "$database" \
            -c "CREATE TABLE old_$month (id BIGINT, product TEXT, received_at BIGINT, data TEXT,
                PRIMARY KEY (id, received_at))" \
            -c "INSERT INTO old_$month SELECT g, '$product', g, $old_report
                FROM generate_series(1, $(( purge_rows / 12 ))) g" \
            -c "CREATE INDEX ON old_$month (product, received_at)" -c "CREATE INDEX ON old_$month (received_at)"
    done
    psql_on "$database" -c "VACUUM ANALYZE" -c "CHECKPOINT"
    printf "INSERT INTO recent (product, received_at, data) SELECT '%s', 1, data FROM sample;\n" \
        "$product" >"$work/commit.sql"
    settle_disk
    pgbench_p99 floor_quiet
    settle_disk
    (
        sleep 1
        for (( month = 1; month <= 12; ++month )); do
            dropping=$(date +%s%N)
            psql_on "$database" -c "DROP TABLE old_$month"
            sleep "$(awk -v ns=$(( $(date +%s%N) - dropping )) 'BEGIN { printf "%.3f", 3 * ns / 1e9 }')"
        done
    ) &
    local drops=$!
    pgbench_p99 floor_drops
    wait "$drops"
    drop_database "$database"
}

if wants purge; then
    echo
    echo "PostgreSQL ingestion at 100 connections beside a purge of $purge_rows old reports ($rounds rounds)"
    purge_ratios=() floor_ratios=()
    for (( round = 1; round <= rounds; ++round )); do
        fresh_database postgresql
        start_server "$database" "purge-server-$round"
        # The old reports are a year and more old, spread over twelve months, in whatever
        # partitions the server's schema keeps them.
        old_start=$(( ($(date +%s) - 730 * 86400) * 1000 ))
        step=$(( 365 * 86400 * 1000 / purge_rows ))
        prepare_partitions postgresql "$old_start" $(( old_start + 366 * 86400000 ))
        prepared_at=$(date +%s)
        psql_on "$database" -c "INSERT INTO reports (product, received_at, data)
            SELECT '$product', $old_start + g * $step, $old_report
            FROM generate_series(1::bigint, $purge_rows) g"
        # Written out before the measurements, which its checkpoint would otherwise disturb.
        psql_on "$database" -c "VACUUM ANALYZE reports" -c "CHECKPOINT"
        echo "  round $round (prepared $purge_rows old reports of $purge_row_bytes bytes in" \
             "$(( $(date +%s) - prepared_at )) s)"
        # As long as the run beside the purge and from the same written-out state: a run at
        # full speed fills max_wal_size every few seconds, and the checkpoints that follow
        # belong to both.
        settle_disk
        load "http://127.0.0.1:$server_port/receiver/submit/$product" 100 $(( duration * 3 ))
        quiet_p99=$(ms "$p99_us")
        quiet_rps=$rps
        settle_disk
        # The purge starts a second into the load, which lasts longer than the purge takes.
        (
            sleep 1
            purge_started=$(date +%s%N)
            "$server" purge --older-than 300 --database "$database"
            echo "in $(( ($(date +%s%N) - purge_started) / 1000000 )) ms"
        ) >"$work/purge.log" 2>&1 &
        purge_pid=$!
        load "http://127.0.0.1:$server_port/receiver/submit/$product" 100 $(( duration * 3 ))
        wait "$purge_pid"
        psql_on "$database" -At -c "SELECT data FROM reports ORDER BY received_at DESC LIMIT 1" >"$work/report.json"
        stop_server
        drop_database "$database"
        ratio=$(awk -v a="$(ms "$p99_us")" -v b="$quiet_p99" 'BEGIN { printf "%.2f", a / b }')
        purge_ratios+=("$ratio")
        printf '    without purge: %7d reports/s, p99 %8s ms\n' "$quiet_rps" "$quiet_p99"
        printf '    with purge:    %7d reports/s, p99 %8s ms (purge: %s), ratio %s\n' "$rps" "$(ms "$p99_us")" \
            "$(tr '\n' ' ' <"$work/purge.log" | sed 's/ *$//')" "$ratio"
        purge_floor
        floor_ratio=$(awk -v a="$floor_drops" -v b="$floor_quiet" 'BEGIN { printf "%.2f", a / b }')
        floor_ratios+=("$floor_ratio")
        printf '    PostgreSQL alone, 100 clients committing a report each: p99 %s ms, beside the same drops %s ms, ratio %s\n' \
            "$floor_quiet" "$floor_drops" "$floor_ratio"
    done
    awk -v r="$(median "${purge_ratios[@]}")" -v all="${purge_ratios[*]}" \
        'BEGIN { printf "  median ratio %.2f of %s (goal <= 2: %s)\n", r, all, r <= 2 ? "met" : "MISSED" }'
    echo "  PostgreSQL alone beside the same drops: median ratio $(median "${floor_ratios[@]}") of ${floor_ratios[*]}"
fi

if wants stall; then
    echo
    echo "A stalled PostgreSQL (every process stopped): 1,000 connections posting 1 MB reports for $duration s"
    fresh_database postgresql
    start_server "$database" stall
    stalled=$(cat "/proc/$(head -n 1 "$work/pg/postmaster.pid")/task/"*/children 2>/dev/null | tr '\n' ' ')
    stalled="$(head -n 1 "$work/pg/postmaster.pid") $stalled"
    kill -STOP $stalled
    export MIRELO_LOAD_PAD=1000000
    line=$($on_client wrk --threads "$threads" --connections 1000 --duration "${duration}s" --timeout 15s \
               --script "$here/report.lua" "http://127.0.0.1:$server_port/receiver/submit/$product" | grep '^RESULT ')
    unset MIRELO_LOAD_PAD
    eval "${line#RESULT }"
    rss=$(peak_rss_mib "$server_pid")
    rss_now=$(awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$server_pid/status")
    kill -CONT $stalled
    stalled=""
    stop_server
    echo "  answers: $requests ($non2xx of them 503 or other errors), $socket_errors socket errors or time-outs;" \
         "p99 $(ms "$p99_us") ms;"
    echo "  server's memory: peak $rss MiB (the request bodies being read count here), $rss_now MiB at the end"
    echo "  log: $(grep -c 'cannot store reports' "$work/stall.log") 'cannot store reports' lines," \
         "$(grep -c 'storing reports again' "$work/stall.log") summaries"
fi
