#!/usr/bin/env bash
# Builds everything below the window for 64-bit Windows and runs its tests
# under Wine: the engine with the codec, crypto/, dbaccess/, grid/, export/,
# marrowbase-cli.exe and their tests, cross-compiled with Debian's MinGW-w64
# compilers into build-windows/. Then checks that files cross between the
# platforms: files written by the Linux build are opened, re-keyed, swept and
# exported by marrowbase-cli.exe with the same output, and the reverse
# (scripts/windows/interop.sh). The window is not built for Windows: Debian
# has no Qt Widgets for the target.
#
# Installs what it needs first (the cross compilers, Wine, the host packages
# of scripts/setup-deps.sh) and cross-builds Qt Core, GoogleTest and
# libxlsxwriter from their Debian source packages once per machine
# (scripts/windows/build-deps.sh). Tests that cannot run under Wine are
# listed with their reasons in tests/windows-left-out.txt; the export and
# CSV tests' Python readers run on the Linux side as a service
# (scripts/windows/reader_service.py). Extra arguments go to cmake's
# configure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${MARROWBASE_CACHE:-$HOME/.cache/marrowbase}"
build="$root/build-windows"

# The host's packages, the cross compilers and Wine.
bash "$root/scripts/setup-deps.sh" \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 ninja-build perl

amalgamation="$(bash "$root/scripts/fetch-sqlite.sh" | tail -n 1)"
prefix="$(bash "$root/scripts/windows/build-deps.sh" | tail -n 1)"

# A Wine prefix of our own, without the runtimes Wine would offer to fetch.
export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
fi
# One Wine server for the whole run, started apart from any pipe: a server
# that a test program's first start spawned would inherit the pipe that the
# build reads the program's test list from, and the build would wait for it
# to end.
queue=""
service=""
cleanup() {
  if [ -n "$service" ]; then touch "$queue/stop"; wait "$service" 2>/dev/null || true; fi
  [ -z "$queue" ] || rm -rf "$queue"
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1
# The first program also starts Wine's own services (winedevice.exe), which
# stay for as long as the server does: started here, apart from pipes too.
wine cmd /c exit </dev/null >/dev/null 2>&1

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="" \
  cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DSQLITE_AMALGAMATION_DIR="$amalgamation" -DMB_BUILD_APP=OFF -DMB_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

# The tests named on the "test" lines of the left-out list, as one pattern.
left_out="$(sed -n 's/^test \([^ ]*\) .*/\1/p' "$root/tests/windows-left-out.txt" |
            sed 's/\./\\./g; s/.*/^&$/' | paste -sd'|')"
echo "Left out under Wine (tests/windows-left-out.txt):"
sed -n 's/^\(file\|test\) \([^ ]*\) -- .*/  \2/p' "$root/tests/windows-left-out.txt"
# The export and CSV tests read their files back with Linux readers, which a
# Windows program cannot start: they run beside them as a service.
queue="$(mktemp -d)"
/usr/bin/python3 "$root/scripts/windows/reader_service.py" "$queue" \
  "$root/tests/export/read_sheet.py" "$root/tests/importer/read_csv.py" &
service=$!
export MB_SHEET_READER_QUEUE="Z:${queue//\//\\}"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" ${left_out:+-E "$left_out"})

# Files across the platforms, with the Linux build's command line.
linux_cli="$root/build/cli/marrowbase-cli"
if [ ! -x "$linux_cli" ]; then
  bash "$root/scripts/build.sh"
fi
bash "$root/scripts/windows/interop.sh" "$linux_cli" "$build/cli/marrowbase-cli.exe"
