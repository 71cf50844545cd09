// File names and passwords that the connection-string rules would change
// (blanks at the ends, ";", quotes, braces, "=", a "$(NAME)" reference,
// Chinese characters), and what the tests of exact names look at: the
// names in a folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/RawDb.h"
#include "support/ScopedEnv.h"
#include "support/TestPlatform.h"

namespace testsupport {

// Database file names, each a file of its own in a folder of its own.
inline const std::vector<std::string>& AwkwardFileNames() {
  static const std::vector<std::string> names = {
      "sp.db ", " sp.db", "a;b.db", "q\"x\".db", "{b}.db", "}b{.db", "k=v.db", "$(HOME).db", "数据库.db",
      " ;\"{=}$(HOME) 数 ",
  };
  return names;
}

// Passwords holding what the connection-string rules read specially; none
// holds ":" (a cipher prefix).
inline const std::vector<std::string>& AwkwardPasswords() {
  static const std::vector<std::string> passwords = {
      "a;b", "a\"b", "{ab}", "a}b{", "k=v", "密码", "\"q;\"", "x$(HOME)", "{\"=;密\"}",
  };
  return passwords;
}

// A plain file at path with table t holding one row ('kept row'), and free
// pages for a sweep to remove.
inline void MakeSweepableDatabase(const std::string& path) {
  RawDb(path).exec(
      "CREATE TABLE t(x); INSERT INTO t VALUES('kept row'); CREATE TABLE pad(y);"
      "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 40)"
      " INSERT INTO pad SELECT zeroblob(3000) FROM s; DELETE FROM pad;");
}

inline std::string FreePages(const std::string& path) { return RawDb(path).scalar("PRAGMA freelist_count"); }

// The names of the entries of folder.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(Utf8Of(e.path().filename()));
  return names;
}

}  // namespace testsupport
