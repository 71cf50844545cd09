// A result set on a fresh in-memory database, with fixed regional formats
// (German: dd.MM.yyyy, HH:mm:ss, "," and the euro) so that texts do not
// depend on the machine.
#pragma once

#include <string>
#include <vector>

#include <QLocale>

#include "dbaccess/DatabaseConnection.h"
#include "grid/RegionalFormats.h"
#include "grid/ResultSet.h"

namespace testsupport {

inline grid::RegionalFormats germanFormats() {
  grid::RegionalFormats f = grid::RegionalFormats::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  f.shortDateFormat = "dd.MM.yyyy";
  f.longTimeFormat = "HH:mm:ss";
  return f;
}

struct GridDb {
  dbaccess::DatabaseConnection conn;
  grid::ResultSet rs{conn};

  GridDb() {
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=");
    rs.SetFormats(germanFormats());
  }
  void exec(const std::string& sql) { conn.ExecSQL(sql); }
  void open(const std::string& sql) {
    rs.SetSQL(sql);
    rs.Open();
  }
  // A table t(id INTEGER PRIMARY KEY, v TEXT) with rows 1..n.
  void numbers(int n) {
    exec("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)");
    exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
         ") INSERT INTO t SELECT i, 'row ' || i FROM c");
  }
  // Every row from the current one on, as AsString of the first field.
  std::vector<std::string> firstColumn() {
    std::vector<std::string> out;
    for (rs.First(); !rs.Eof(); rs.Next()) out.push_back(rs.FieldAt(0).AsString());
    return out;
  }
};

}  // namespace testsupport
