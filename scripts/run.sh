#!/usr/bin/env bash
# Sets up, builds and starts the program's window. It needs a graphical
# session (an X11 or Wayland display); arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (DISPLAY, WAYLAND_DISPLAY); start it in a graphical session," >&2
  echo "        or under a virtual one: xvfb-run -a bash scripts/run.sh" >&2
fi
exec "$root/build/app/Marrowbase" "$@"
