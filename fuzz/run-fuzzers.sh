#!/bin/bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for the given number of seconds, starting from its seeds in
# fuzz/corpus/<name>/. Fails on any crash, leak, timeout or sanitizer report.
#
#   fuzz/run-fuzzers.sh <seconds>
#
# MIRELO_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the source tree)
# MIRELO_FUZZ_CXX        C++ compiler (default: clang++-14)
set -euo pipefail

if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ || $1 -eq 0 ]]; then
    echo "usage: $0 <seconds>" >&2
    exit 2
fi
seconds=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIRELO_FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${MIRELO_FUZZ_CXX:-clang++-14}

fuzzers=()
for seeds in "$root"/fuzz/corpus/*/; do
    fuzzers+=("$(basename "$seeds")")
done

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DMIRELO_BUILD_FUZZERS=ON -DMIRELO_SANITIZE=ON \
    -DMIRELO_BUILD_TESTS=OFF -DMIRELO_BUILD_EXAMPLES=OFF -DMIRELO_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target "${fuzzers[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for name in "${fuzzers[@]}"; do
    corpus="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$corpus" "$artifacts"
    options=()
    [[ -f "$root/fuzz/$name.dict" ]] && options+=("-dict=$root/fuzz/$name.dict")
    if [[ -x "$root/fuzz/$name.seeds" ]]; then
        "$root/fuzz/$name.seeds" "$corpus"
    fi

    echo "== fuzz_$name for ${seconds}s"
    status=0
    # Standard output is closed (-close_fd_mask=1): the parser writes its trace there.
    "$build/fuzz/fuzz_$name" "${options[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$root/fuzz/corpus/$name" > "$log" 2>&1 || status=$?
    tail -n 12 "$log"
    if [[ $status -ne 0 ]] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        echo "fuzz_$name FAILED (exit status $status); see $log and $artifacts/" >&2
        failed=1
    fi
done
exit $failed
