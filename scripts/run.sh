#!/usr/bin/env bash
# Sets up, builds and starts the program. Until the window lands this prints
# the command-line companion's usage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
"$root/build/cli/marrowbase-cli" "$@" || true
