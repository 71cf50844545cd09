#!/usr/bin/env bash
# interop.sh LINUX_CLI WINDOWS_CLI: files cross between the Linux and the
# Windows build. Each build writes encrypted files (each cipher mode, rollback
# and WAL journals, names in Chinese) that the other one opens, re-keys,
# sweeps and exports; every command's output (standard output, standard
# error and exit status) must be the same from both builds, and the
# spreadsheets they write must read back alike. Run by scripts/test-windows.sh
# with Wine set up; stops at the first difference.
set -euo pipefail
linux_cli="$(realpath "$1")"
windows_cli="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
reader="$here/../../tests/export/read_sheet.py"
python=/usr/bin/python3  # Debian's, with python3-xlrd and python3-openpyxl

# Wine hands a program its arguments as the locale's characters: UTF-8 here.
export LC_ALL=C.UTF-8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

checks=0
fail() {
  echo "interop: $*" >&2
  exit 1
}

# run NAME BUILD ARGS...: one command line of a build into NAME.out.
run() {
  local name="$1" build="$2" status=0
  shift 2
  if [ "$build" = linux ]; then
    "$linux_cli" "$@" >"$name.out" 2>"$name.err" || status=$?
  else
    wine "$windows_cli" "$@" >"$name.out" 2>"$name.err" || status=$?
  fi
  echo "$status" >"$name.status"
}

# same WHAT NAME1 NAME2: the two runs printed the same and ended alike.
same() {
  local what="$1" a="$2" b="$3" x
  for x in out err status; do
    cmp -s "$a.$x" "$b.$x" || {
      diff "$a.$x" "$b.$x" | head -20 >&2
      fail "$what: the builds differ ($x)"
    }
  done
  checks=$((checks + 1))
  echo "same: $what"
}

# both WHAT ARGS...: the same command line from both builds, on a file that
# the command only reads; the outputs must agree.
both() {
  local what="$1"
  shift
  run l linux "$@"
  run w windows "$@"
  same "$what" l w
  [ "$(cat l.status)" = 0 ] || [ "${EXPECT_FAILURE:-}" = 1 ] || fail "$what: failed: $(cat l.err)"
}

content="SELECT * FROM t ORDER BY id"
counted="SELECT count(*), sum(n), sum(length(b)), max(x) FROM big"
fill="CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, note TEXT, data BLOB);
INSERT INTO t VALUES (1, '中文名称', 12.5, 3, 'tab	and
line', x'00FF10'), (2, 'plain', -0.125, 9007199254740993, NULL, NULL),
  (3, 'Ünïcödé €', 1e300, -7, '', x''), (4, '引号 \"q\" and ''s''', 0.1, 0, '2024-02-29 13:45:00', zeroblob(3));
CREATE TABLE big(n INTEGER PRIMARY KEY, x TEXT, b BLOB);
WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000)
INSERT INTO big SELECT i, printf('行 %05d', i), randomblob(i % 200) FROM s;
CREATE INDEX big_x ON big(x);"

# made BUILD FILE PASSWORD [JOURNAL]: a file written by that build.
made() {
  local build="$1" file="$2" password="$3" journal="${4:-Delete}"
  run make "$build" --password "$password" --param "JournalMode=$journal" "$file" exec "$fill"
  [ "$(cat make.status)" = 0 ] || fail "$build could not write $file: $(cat make.err)"
}

# Files of one build read by the other: content, listing, field kinds.
for spec in "linux pw-1 Delete" "windows aes-ctr-128:pw-2 WAL" "linux aes-ecb-192:pw-3 WAL" \
            "windows aes-128:pw-4 Delete"; do
  read -r maker password journal <<<"$spec"
  file="$maker-$journal.db"
  made "$maker" "$file" "$password" "$journal"
  both "$file ($password, $journal, written on $maker): query" --password "$password" "$file" query "$content"
  both "$file: query --display" --password "$password" "$file" query "$content" --display
  both "$file: tables" --password "$password" "$file" tables
  both "$file: columns" --password "$password" "$file" columns "$content"
  both "$file: counted" --password "$password" "$file" query "$counted"
  EXPECT_FAILURE=1 both "$file: a wrong password" --password "wrong" "$file" query "$content"
  EXPECT_FAILURE=1 both "$file: no password" "$file" query "$content"
done

# Re-keying and sweeping a file of the other build: each build changes its
# own copy the same way, then the other build reads both copies.
made linux origin.db "pw-1"
run before linux --password "pw-1" origin.db query "$counted"
for step in "pw-1 aes-ctr-256:pw-5" "aes-ctr-256:pw-5 aes-ecb-128:pw-6" "aes-ecb-128:pw-6 aes-192:pw-7"; do
  read -r old new <<<"$step"
  for b in linux windows; do
    [ -f "$b.db" ] || cp origin.db "$b.db"
    run "rekey-$b" "$b" --password "$old" --new-password "$new" "$b.db" open
  done
  same "re-key $old -> $new" rekey-linux rekey-windows
  run l windows --password "$new" linux.db query "$counted"
  run w linux --password "$new" windows.db query "$counted"
  same "re-keyed by the other build: content" l w
  same "re-keyed: content as before" l before
  for b in linux windows; do run "sweep-$b" "$b" --password "$new" "$b.db" sweep; done
  same "sweep under $new" sweep-linux sweep-windows
  run l windows --password "$new" linux.db query "$counted"
  run w linux --password "$new" windows.db query "$counted"
  same "swept by the other build: content" l w
  same "swept: content as before" l before
done
EXPECT_FAILURE=1 both "the re-keyed file's old password is refused alike" --password "pw-1" linux.db query "$counted"

# Exports: the row counts printed, the .xls bytes and what each file reads
# back as.
for ext in xls xlsx; do
  run l linux --password "pw-1" origin.db export "$content" "l.$ext"
  run w windows --password "pw-1" origin.db export "$content" "w.$ext"
  same "export .$ext" l w
  "$python" "$reader" "l.$ext" >"read-l-$ext.out" 2>&1 || fail "the Linux .$ext does not read back"
  "$python" "$reader" "w.$ext" >"read-w-$ext.out" 2>&1 || fail "the Windows .$ext does not read back"
  : >"read-l-$ext.err"; : >"read-w-$ext.err"; echo 0 >"read-l-$ext.status"; echo 0 >"read-w-$ext.status"
  same "export .$ext reads back alike" "read-l-$ext" "read-w-$ext"
done
cmp -s l.xls w.xls || fail "the .xls files of the two builds differ"
echo "same: the .xls bytes"
# An export that replaces a file: the old one must be gone, the new one whole.
run w windows --password "pw-1" origin.db export "SELECT n FROM big WHERE n <= 10" w.xlsx
first="$("$python" "$reader" w.xlsx | sed -n 1p)"
[[ "$first" == $'sheet\tSheet1\t11\t1\t1' ]] || fail "the Windows export did not replace w.xlsx: $first"
echo "same: an export replaces its file on Windows"

# Names in Chinese, made on Windows and read on Linux, and the reverse.
mkdir "测试"
made windows "测试/数据库.db" "密码"
made linux "测试/资料.db" "aes-ctr-192:钥匙"
both "a Chinese name made on Windows" --password "密码" "测试/数据库.db" query "$counted"
both "a Chinese name made on Linux" --password "aes-ctr-192:钥匙" "测试/资料.db" query "$counted"
run w windows --password "密码" "测试/数据库.db" export "$content" "测试/导出.xlsx"
[ "$(cat w.status)" = 0 ] || fail "export to a Chinese name on Windows: $(cat w.err)"
first="$("$python" "$reader" "测试/导出.xlsx" | sed -n 1p)"
[[ "$first" == $'sheet\tSheet1\t5\t6\t1' ]] || fail "the export to a Chinese name does not read back: $first"
[ -z "$(ls -A "测试" | grep '^\.')" ] || fail "a temporary file was left: $(ls -A "测试")"
echo "same: an export to a Chinese name on Windows"
# A password given through the environment (UTF-16 there on Windows).
MB_INTEROP_PASSWORD="密码" both "a Chinese password from the environment" \
  --password-env MB_INTEROP_PASSWORD "测试/数据库.db" query "$counted"

# CSV in: a GB18030 file (two- and four-byte sequences) imported into a new
# table of each build's own copy; then each build reads the other's.
"$python" -c 'import sys; sys.stdout.buffer.write("名称,数量,备注\r\n中文,1,€ 𠀀\r\nÄ,2,\"a,b\"\r\n".encode("gb18030"))' >gb.csv
for b in linux windows; do
  cp origin.db "import-$b.db"
  run "import-$b" "$b" --password "pw-1" "import-$b.db" import gb.csv "货物" --create
done
same "import of a GB18030 file" import-linux import-windows
[ "$(cat import-linux.status)" = 0 ] || fail "the import failed: $(cat import-linux.err)"
run l windows --password "pw-1" import-linux.db query 'SELECT * FROM "货物"'
run w linux --password "pw-1" import-windows.db query 'SELECT * FROM "货物"'
same "the imported rows read by the other build" l w
grep -q '𠀀' l.out || fail "the imported rows lack the four-byte character: $(cat l.out)"

echo "interop: $checks checks passed, the Linux and the Windows build agree"
