#!/usr/bin/env bash
# Cross-builds the libraries that the Windows build links and Debian ships
# only for Linux: Qt Core and Qt Test (qt6-base), GoogleTest (googletest) and
# libxlsxwriter (libxlsxwriter, with scripts/windows/libxlsxwriter-mingw-
# wide-names.patch so that it opens its files by their UTF-16 names under
# MinGW too). Each is taken from its Debian source package at a pinned version
# with `apt-get source` and built as static libraries for x86-64 Windows with
# the MinGW-w64 toolchain file, into one prefix in a cache folder outside git.
# A prefix that is complete (its stamp is there) is reused. The last line
# printed is the prefix.
#
# Needs the packages that scripts/test-windows.sh installs (the cross
# compilers, libz-mingw-w64-dev, the host's Qt 6 tools, ninja, dpkg-dev).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
patch_xlsx="$here/libxlsxwriter-mingw-wide-names.patch"

qt_version="6.4.2+dfsg-10"
gtest_version="1.12.1-0.2"
xlsx_version="1.1.4-2"
# Raise when the options below or the patch change, so that an old prefix is
# never taken.
revision="w1"

cache="${MARROWBASE_CACHE:-$HOME/.cache/marrowbase}/mingw64-qt$qt_version-gtest$gtest_version-xlsx$xlsx_version-$revision"
prefix="$cache/prefix"
stamp="$prefix/.complete"

fail() {
  echo "build-deps.sh: $*" >&2
  exit 1
}

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
jobs="$(nproc)"
# Paths inside the cache folder hash alike from one rebuild to the next.
export CCACHE_BASEDIR="$cache"

# fetch PACKAGE VERSION DIR: the Debian source package unpacked into DIR with
# Debian's own patches applied.
fetch() {
  local package="$1" version="$2" dir="$3" work="$cache/src"
  mkdir -p "$work"
  rm -rf "$dir"
  (cd "$work" && { apt-get source -q --download-only "$package=$version" \
     || { apt-get update -q && apt-get source -q --download-only "$package=$version"; }; } >&2)
  local dsc
  dsc="$(ls "$work/${package}_${version#*:}.dsc" 2>/dev/null)" || fail "no source of $package $version"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
}

# configure_build_install NAME SOURCE ARGS...: one CMake project built for the
# target and installed into the prefix.
configure_build_install() {
  local name="$1" source="$2"
  shift 2
  local build="$cache/build/$name"
  rm -rf "$build"
  cmake -G Ninja -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "${launcher[@]}" "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
}

# apt-get source needs deb-src entries; scripts/fetch-sqlite.sh adds them.
bash "$root/scripts/fetch-sqlite.sh" >/dev/null
rm -rf "$prefix"
mkdir -p "$prefix"

# Qt Core and Qt Test only, with Qt's own copies of zlib, PCRE2 and
# double-conversion; the host's Qt 6.4.2 tools (moc) serve the build.
fetch qt6-base "$qt_version" "$cache/src/qtbase"
configure_build_install qtbase "$cache/src/qtbase" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON \
  -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF

fetch googletest "$gtest_version" "$cache/src/googletest"
configure_build_install googletest "$cache/src/googletest" -Dgtest_disable_pthreads=OFF

fetch libxlsxwriter "$xlsx_version" "$cache/src/libxlsxwriter"
patch --batch --silent --fuzz=0 --no-backup-if-mismatch -p1 -d "$cache/src/libxlsxwriter" < "$patch_xlsx" ||
  fail "$(basename "$patch_xlsx") does not apply exactly to libxlsxwriter $xlsx_version"
configure_build_install libxlsxwriter "$cache/src/libxlsxwriter" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DZLIB_ROOT="/usr/x86_64-w64-mingw32"

rm -rf "$cache/src" "$cache/build"
touch "$stamp"
echo "$prefix"
