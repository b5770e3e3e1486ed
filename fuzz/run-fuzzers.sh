#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each, starting from its seeds in fuzz/corpus/<name>/ and the working corpus of
# earlier runs. Fails on any crash, leak, timeout or sanitizer report.
#
#   fuzz/run-fuzzers.sh <seconds>                   each fuzzer for <seconds> (the CI run)
#   fuzz/run-fuzzers.sh --long <inputs> [<name>...]  each named fuzzer (default: all) until
#                                                   it has run <inputs> inputs
#
# Inputs are at most 4096 bytes: long and deeply nested targets are the parser's unit
# tests' job, and short inputs keep the rate near twenty thousand a second.
#
# MIRELO_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the source tree)
# MIRELO_FUZZ_CXX        C++ compiler (default: clang++, Debian's clang of the release, whose
#                        libFuzzer runtime libclang-rt-dev installs)
set -euo pipefail

usage() {
    echo "usage: $0 <seconds> | --long <inputs> [<name>...]" >&2
    exit 2
}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIRELO_FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${MIRELO_FUZZ_CXX:-clang++}

fuzzers=()
if [[ ${1:-} == --long ]]; then
    [[ $# -ge 2 && $2 =~ ^[0-9]+$ && $2 -gt 0 ]] || usage
    limit=(-runs="$2")
    shift 2
    fuzzers=("$@")
else
    [[ $# -eq 1 && $1 =~ ^[0-9]+$ && $1 -gt 0 ]] || usage
    limit=(-max_total_time="$1")
fi
if [[ ${#fuzzers[@]} -eq 0 ]]; then
    for seeds in "$root"/fuzz/corpus/*/; do
        fuzzers+=("$(basename "$seeds")")
    done
fi
for name in "${fuzzers[@]}"; do
    [[ -d "$root/fuzz/corpus/$name" ]] || { echo "no fuzzer named $name" >&2; exit 2; }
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

    echo "== fuzz_$name (${limit[*]})"
    status=0
    "$build/fuzz/fuzz_$name" "${options[@]}" "${limit[@]}" \
        -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$root/fuzz/corpus/$name" > "$log" 2>&1 || status=$?
    tail -n 12 "$log"
    if [[ $status -ne 0 ]] ||
        grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        echo "fuzz_$name FAILED (exit status $status); see $log and $artifacts/" >&2
        failed=1
    fi
done
exit $failed
