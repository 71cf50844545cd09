#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (every target, the engine included) and runs the whole test
# suite there. Any finding stops the test that met it and fails the run; the
# only suppression is the engine's own known unaligned load
# (scripts/sanitizers.supp). Run after scripts/test.sh, which sets up the
# packages and the SQLite source.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Also in force while the build lists each test binary's tests.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="suppressions=$root/scripts/sanitizers.supp:print_stacktrace=1:halt_on_error=1"
amalgamation="$(bash "$root/scripts/fetch-sqlite.sh" | tail -n 1)"
cmake -S "$root" -B "$root/build-asan" -DSQLITE_AMALGAMATION_DIR="$amalgamation" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMB_SANITIZE=ON -DMB_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
cd "$root/build-asan"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
