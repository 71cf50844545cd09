// marrowbase-cli export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

// Reads at most n bytes and shrinks the string to what was read, so a shorter file yields only its
// own bytes and a missing one an empty string.
std::string headOf(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

}  // namespace

TEST(CliExportCommand, WritesTheFileOfTheExtensionAndPrintsTheRows) {
  TempDir dir;
  const std::string db = dir.file("e.db");
  RawDb(db).exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES(1, 'x'), (2, 'y'), (3, NULL)");

  // Three rows, the NULL one included, make the printed count 3; the xls file is checked only by
  // its first eight bytes.
  auto xls = run({db, "export", "SELECT * FROM t", dir.file("t.xls")});
  EXPECT_EQ(xls.rc, 0) << xls.err;
  EXPECT_EQ(xls.out, "3\n");
  EXPECT_EQ(headOf(dir.file("t.xls"), 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  // A query that finds no rows still writes the file and prints 0.
  auto xlsx = run({db, "export", "SELECT * FROM t WHERE id > 5", dir.file("t.xlsx")});
  EXPECT_EQ(xlsx.rc, 0) << xlsx.err;
  EXPECT_EQ(xlsx.out, "0\n");
  EXPECT_EQ(headOf(dir.file("t.xlsx"), 2), "PK");

  auto csv = run({db, "export", "SELECT * FROM t", dir.file("t.csv")});
  EXPECT_EQ(csv.rc, 0) << csv.err;
  EXPECT_EQ(csv.out, "3\n");
  // The 64-byte read takes in the whole 23-byte file: the byte-order mark, CRLF line ends, and row
  // 3's NULL as an empty field.
  EXPECT_EQ(headOf(dir.file("t.csv"), 64), "\xEF\xBB\xBFid,a\r\n1,x\r\n2,y\r\n3,\r\n");

  // A .txt name fails with code 1 and leaves no file behind.
  auto other = run({db, "export", "SELECT * FROM t", dir.file("t.txt")});
  EXPECT_EQ(other.rc, 1);
  EXPECT_EQ(other.err, "EOleException: Cannot save \"" + dir.file("t.txt") + "\": the file name must end in .xls or .xlsx\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("t.txt")));
  // Without an output path the command is a usage error, code 2.
  EXPECT_EQ(run({db, "export", "SELECT * FROM t"}).rc, 2);
}
