#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need,
# and any further packages named as arguments. Safe to run again: apt-get
# skips what is already installed, and the package lists are refreshed at
# most once a day.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  tcl dpkg-dev
  locales
  fonts-wqy-zenhei
  libxlsxwriter-dev python3-xlrd python3-openpyxl
  qt6-translations-l10n
  xvfb xauth
  sqlite3  # the benchmarks' peer: Debian's own shell
  "$@"
)

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps.sh: run as root (apt-get install)" >&2
  exit 1
fi

stamp=/var/lib/apt/periodic/marrowbase-update-stamp
if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +1440)" ]; then
  apt-get update -q
  mkdir -p "$(dirname "$stamp")" && touch "$stamp"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales the window is tested under: de_DE has a comma as decimal
# separator and two-digit years, en_US month-first two-digit years, zh_CN
# the window's own language. The number texts never depend on the C
# library's locale.
for loc in de_DE en_US zh_CN; do
  if ! locale -a 2>/dev/null | grep -qix "$loc.utf-\?8"; then
    localedef -i "$loc" -c -f UTF-8 "$loc.UTF-8"
  fi
done
