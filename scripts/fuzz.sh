#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs each for SECONDS (default
# 60), starting from its seed corpus in fuzz/corpus/. A finding fails the run: the fuzzer's
# report and the reproducer (as hex) go to the log, the reproducer file to fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh clang libclang-rt-dev # libFuzzer and the sanitizer runtimes
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEX_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzzers
mkdir -p fuzz-findings
status=0
for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    work=$(mktemp -d)
    cp "$corpus"* "$work/"
    log=$(mktemp)
    if build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="fuzz-findings/$target-" "$work" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: $runs runs in $seconds s, no finding"
    else
        status=1
        echo "fuzz_$target: FINDING"
        grep -v '^#' "$log" | tail -40
        for file in fuzz-findings/"$target"-*; do
            [ -e "$file" ] || continue
            echo "reproducer $file:"
            od -An -tx1 -v "$file" | head -40
        done
    fi
    rm -rf "$work" "$log"
done
exit $status
