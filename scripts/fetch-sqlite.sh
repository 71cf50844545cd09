#!/usr/bin/env bash
# Fetches the official SQLite source of Debian's sqlite3 source package at a
# pinned version and generates the amalgamation (sqlite3.c, sqlite3.h) into a
# cache folder outside git. A cache that already holds both files is reused.
#
# Prints the amalgamation folder on its last line.
set -euo pipefail

version="${SQLITE_DEB_VERSION:-3.40.1-2+deb12u2}"
cache="${MARROWBASE_CACHE:-$HOME/.cache/marrowbase}/sqlite-$version"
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

# Debian's patches (security fixes) are applied by dpkg-source; the version stays 3.40.1.
build="$work/build"
mkdir -p "$build"
(cd "$build" && ../tree/configure --disable-tcl --quiet >/dev/null && make -s sqlite3.c >/dev/null)

mkdir -p "$out"
cp "$build/sqlite3.c" "$build/sqlite3.h" "$out/"
[ -f "$build/sqlite3ext.h" ] && cp "$build/sqlite3ext.h" "$out/" || cp "$work/tree/src/sqlite3ext.h" "$out/"
rm -rf "$work"
echo "$out"
