#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Tarvex and runs the whole test suite through CTest.
# With --sanitize the build goes to build-asan with AddressSanitizer and UBSan; with --tsan to
# build-tsan with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON)
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
elif [ "${1:-}" = "--tsan" ]; then
    dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Debug -DTARVEX_TSAN=ON)
    # Qt is not built with it: only races seen from the program's own code count.
    # QProcess starts helpers (ser2net) from a process that has threads.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0"
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
