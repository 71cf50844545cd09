#!/usr/bin/env bash
# Fetches the official SQLite source of Debian's sqlite3 source package at a
# pinned version, applies the engine patches kept under engine/ and generates
# the amalgamation (sqlite3.c, sqlite3.h) into a cache folder outside git. A
# cache that already holds both files is reused.
#
# The patches are written for exactly the pinned engine: the source must say
# that version in its VERSION file, and every patch must apply without fuzz.
# Otherwise the script stops with a message and nothing is generated. The
# cache folder's name carries the patch revision ("-mb1"), so that an
# amalgamation generated without the patches is never taken; raise it when a
# patch changes.
#
#   fetch-sqlite.sh                    prints the amalgamation folder on its
#                                      last line
#   fetch-sqlite.sh --check-source DIR checks that the unpacked source tree
#                                      DIR is the pinned version and that the
#                                      patches apply to it; changes nothing
set -euo pipefail

pinned="3.40.1"
version="${SQLITE_DEB_VERSION:-3.40.1-2+deb12u2}"
revision="mb1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
patches=("$here/../engine/sqlite-attach-hook.patch")

fail() {
  echo "fetch-sqlite.sh: $*" >&2
  exit 1
}

# Stops unless DIR is the pinned engine source and every patch applies to it
# as it stands (no fuzz, no offset beyond what patch finds exactly).
check_source() {
  local dir="$1" found p
  [ -f "$dir/VERSION" ] || fail "$dir has no VERSION file: not an SQLite source tree"
  found="$(tr -d ' \t\r\n' < "$dir/VERSION")"
  [ "$found" = "$pinned" ] ||
    fail "SQLite source in $dir is version $found, but the engine patches are written for $pinned only; refusing to build it"
  for p in "${patches[@]}"; do
    [ -f "$p" ] || fail "engine patch $p is missing"
    patch --dry-run --batch --silent --fuzz=0 -p1 -d "$dir" < "$p" >/dev/null 2>&1 ||
      fail "engine patch $(basename "$p") does not apply exactly to the SQLite $found source in $dir; refusing to build it"
  done
}

apply_patches() {
  local dir="$1" p
  for p in "${patches[@]}"; do
    patch --batch --silent --fuzz=0 --no-backup-if-mismatch -p1 -d "$dir" < "$p" ||
      fail "engine patch $(basename "$p") failed to apply to $dir"
  done
}

if [ "${1:-}" = "--check-source" ]; then
  [ $# -eq 2 ] || fail "usage: fetch-sqlite.sh --check-source DIR"
  check_source "$2"
  echo "SQLite source in $2 is $pinned and the engine patches apply"
  exit 0
fi

cache="${MARROWBASE_CACHE:-$HOME/.cache/marrowbase}/sqlite-$version-$revision"
out="$cache/amalgamation"

if [ -s "$out/sqlite3.c" ] && [ -s "$out/sqlite3.h" ]; then
  echo "$out"
  exit 0
fi

# apt-get source needs deb-src entries; add them when none are configured.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/marrowbase-deb-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -q
fi

work="$cache/src"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source -q --download-only "sqlite3=$version" \
   || { apt-get update -q && apt-get source -q --download-only "sqlite3=$version"; })
(cd "$work" && dpkg-source --no-check -x sqlite3_*.dsc tree >/dev/null)

# Debian's patches (security fixes) are applied by dpkg-source; the version
# stays 3.40.1. Ours go on top of them.
check_source "$work/tree"
apply_patches "$work/tree"

build="$work/build"
mkdir -p "$build"
(cd "$build" && ../tree/configure --disable-tcl --quiet >/dev/null && make -s sqlite3.c >/dev/null)
grep -q '^#define MB_CODEC_ATTACH_HOOK ' "$build/sqlite3.c" ||
  fail "the generated sqlite3.c lacks the attach hook; the patch did not reach the amalgamation"

mkdir -p "$out"
cp "$build/sqlite3.c" "$build/sqlite3.h" "$out/"
[ -f "$build/sqlite3ext.h" ] && cp "$build/sqlite3ext.h" "$out/" || cp "$work/tree/src/sqlite3ext.h" "$out/"
rm -rf "$work"
echo "$out"
