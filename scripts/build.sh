#!/usr/bin/env bash
# Sets up everything the build needs (Debian packages, the SQLite source) and
# builds the project into build/. Extra arguments go to cmake's configure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
amalgamation="$(bash "$root/scripts/fetch-sqlite.sh" | tail -n 1)"
cmake -S "$root" -B "$root/build" -DSQLITE_AMALGAMATION_DIR="$amalgamation" "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
