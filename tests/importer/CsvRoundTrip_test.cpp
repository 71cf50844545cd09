// CSV out and back in, against simple models: random records through the
// writer and the reader; a random table of mixed types through the export
// and the import into a new table; the exported file read by Python's csv
// module (and LibreOffice, where it is installed) with the same cells.
//
// The random tests print their seed; it is fixed unless MB_TEST_SEED is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "export/CsvWriter.h"
#include "importer/CsvReader.h"
#include "importer/TextSource.h"
#include "support/CliRun.h"
#include "support/KeyedDb.h"
#include "support/PythonReader.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

namespace {

using Record = std::vector<std::optional<std::string>>;

std::uint32_t testSeed() {
  const char* given = std::getenv("MB_TEST_SEED");
  const std::uint32_t seed = given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : 20240531u;
  std::printf("random seed %u (set MB_TEST_SEED to change it)\n", seed);
  return seed;
}

// Pieces random texts are made of: separators, quotes, line ends, blanks,
// Chinese, a four-byte character, letters and digits.
const std::vector<std::string> kPieces = {"a", "Z", "7", " ", ",", ";", "\t", "\"", "\"\"", "\r", "\n", "\r\n",
                                          "中", "文", "é", "𠀀", "=", "-", "x,y", "\xEF\xBB\xBF"};

std::string randomText(std::mt19937& rng, int most) {
  std::string text;
  const int n = std::uniform_int_distribution<int>(0, most)(rng);
  for (int i = 0; i < n; ++i) text += kPieces[rng() % kPieces.size()];
  return text;
}

// Every record of a CSV file as our reader reads it: a field that was
// empty and unquoted is NULL.
std::vector<Record> readBack(const std::string& path) {
  importer::FileText text(path, importer::TextEncoding::Utf8);
  importer::CsvReader reader(text, ',');
  std::vector<Record> out;
  while (reader.Next()) {
    Record r;
    for (std::size_t i = 0; i < reader.FieldCount(); ++i) {
      const importer::CsvField& f = reader.Fields()[i];
      if (f.text.empty() && !f.quoted) r.emplace_back();
      else r.emplace_back(f.text);
    }
    out.push_back(r);
  }
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Runs a command and returns what it printed; nothing when it failed.
std::optional<std::string> output(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

using testsupport::ShellQuoted;

// The lines of a program's output, each split at its tabs.
std::vector<std::vector<std::string>> tabbedLines(const std::string& printed) {
  std::vector<std::vector<std::string>> lines;
  std::size_t at = 0;
  while (at < printed.size()) {
    const std::size_t end = printed.find('\n', at);
    const std::string line = printed.substr(at, end - at);
    at = end == std::string::npos ? printed.size() : end + 1;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    lines.push_back(fields);
  }
  return lines;
}

// The records Python's csv module reads from the file, fields as texts.
std::optional<std::vector<std::vector<std::string>>> pythonRecords(const std::string& path) {
  std::string printed;
  if (!testsupport::RunPythonReader(MB_CSV_READER, " " + ShellQuoted(path), printed)) return std::nullopt;
  std::vector<std::vector<std::string>> records = tabbedLines(printed);
  for (auto& fields : records)
    for (std::string& field : fields) field = field == "-" ? std::string() : fromHex(field);
  return records;
}

// Our reader's records with NULL as the empty text, as other readers see them.
std::vector<std::vector<std::string>> asTexts(const std::vector<Record>& records) {
  std::vector<std::vector<std::string>> out;
  for (const Record& r : records) {
    std::vector<std::string> row;
    for (const auto& f : r) row.push_back(f.value_or(""));
    out.push_back(row);
  }
  return out;
}

}  // namespace

// Random records, fields random texts or NULL, written and read back: the
// same records, NULL and the empty text told apart. Python's csv module
// reads the same texts.
TEST(CsvRoundTrip, RandomRecordsThroughWriterAndReader) {
  const std::uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  testsupport::TempDir dir;
  for (int round = 0; round < 20; ++round) {
    const int columns = std::uniform_int_distribution<int>(1, 6)(rng);
    std::vector<Record> model;
    for (int r = std::uniform_int_distribution<int>(0, 40)(rng); r > 0; --r) {
      Record record;
      for (int c = 0; c < columns; ++c) {
        if (rng() % 5 == 0) record.emplace_back();
        else record.emplace_back(randomText(rng, round < 10 ? 6 : 200));
      }
      model.push_back(record);
    }
    const std::string path = dir.file("r" + std::to_string(round) + ".csv");
    exporter::CsvWriter writer(path);
    for (const Record& record : model) {
      for (const auto& field : record) {
        if (field) writer.Field(*field);
        else writer.Null();
      }
      writer.EndRecord();
    }
    writer.Close();
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<Record> read = readBack(path);
    ASSERT_EQ(read, model);
    if (columns > 1) {  // Python reads a one-field record of NULL, an empty line, as no record
      const auto python = pythonRecords(path);
      ASSERT_TRUE(python.has_value()) << "python could not read " << path;
      EXPECT_EQ(*python, asTexts(model));
    }
  }
}

// A table of mixed types exported to CSV and imported into a new table:
// equal rows, every value of its storage class (bytes come back as their
// hex text). Texts go exactly as stored, trailing blanks and control
// characters too.
TEST(CsvRoundTrip, RandomTableThroughExportAndImport) {
  const std::uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  testsupport::TempDir dir;
  const std::string db = dir.file("round.db");
  dbaccess::DatabaseConnection conn;
  testsupport::setUp(conn, db, {"Password=round-trip"});
  testsupport::exec(conn, "CREATE TABLE src(id INTEGER, amount REAL, name TEXT, note TEXT, data BLOB)");
  sqlite3* h = conn.handle();
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO src VALUES(?, ?, ?, ?, ?)", -1, &raw, nullptr), SQLITE_OK);
  dbaccess::StmtHandle insert(raw);
  const double specials[] = {0.1, 1.0, 100.0, -2.5, 1e300, -1e-300, 5e-324, 1e16, 12345678901234568.0,
                             INFINITY, -INFINITY, 0.30000000000000004};
  const int rows = 300;
  for (int r = 0; r < rows; ++r) {
    const auto nullHere = [&] { return r > 0 && rng() % 7 == 0; };
    if (nullHere()) sqlite3_bind_null(insert.get(), 1);
    else sqlite3_bind_int64(insert.get(), 1, static_cast<std::int64_t>((static_cast<std::uint64_t>(rng()) << 32) | rng()));
    if (nullHere()) {
      sqlite3_bind_null(insert.get(), 2);
    } else {
      double d;
      if (r < static_cast<int>(std::size(specials))) {
        d = specials[r];
      } else {
        const std::uint64_t bits = (static_cast<std::uint64_t>(rng()) << 32) | rng();
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d) || d == 0) d = static_cast<double>(rng()) / 7.0;
      }
      sqlite3_bind_double(insert.get(), 2, d);
    }
    for (int col : {3, 4}) {
      if (nullHere()) {
        sqlite3_bind_null(insert.get(), col);
        continue;
      }
      std::string text = rng() % 10 == 0 ? std::string()
                                         : (rng() % 2 ? "名" : "n") + randomText(rng, col == 3 ? 8 : 400) +
                                               (rng() % 4 == 0 ? " \t\r\n" : "。");
      sqlite3_bind_text(insert.get(), col, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (nullHere()) {
      sqlite3_bind_null(insert.get(), 5);
    } else {
      std::string bytes = r == 0 ? std::string("\xAB\xCD") : std::string();
      for (int n = std::uniform_int_distribution<int>(1, 40)(rng); n > 0; --n) bytes += static_cast<char>(rng());
      sqlite3_bind_blob(insert.get(), 5, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
    sqlite3_reset(insert.get());
  }
  insert.reset();
  conn.Close();

  const std::string csv = dir.file("out.csv");
  const auto exported = testsupport::runCli({"--password", "round-trip", db, "export", "SELECT * FROM src", csv});
  ASSERT_EQ(exported.rc, 0) << exported.err;
  EXPECT_EQ(exported.out, std::to_string(rows) + "\n");
  const auto imported = testsupport::runCli({"--password", "round-trip", db, "import", csv, "dst", "--create"});
  ASSERT_EQ(imported.rc, 0) << imported.err;
  EXPECT_EQ(imported.out, std::to_string(rows) + "\n");

  EXPECT_EQ(testsupport::scalar(conn, "SELECT sql FROM sqlite_schema WHERE name = 'dst'"),
            "CREATE TABLE \"dst\"(\"id\" INTEGER, \"amount\" REAL, \"name\" TEXT, \"note\" TEXT, \"data\" TEXT)");
  const std::string same =
      "s.id IS d.id AND typeof(s.id) = typeof(d.id) AND s.amount IS d.amount AND typeof(s.amount) = typeof(d.amount) "
      "AND s.name IS d.name AND typeof(s.name) = typeof(d.name) AND s.note IS d.note AND "
      "typeof(s.note) = typeof(d.note) AND (s.data IS NULL AND d.data IS NULL OR hex(s.data) = d.data)";
  EXPECT_EQ(testsupport::scalar(conn, "SELECT count(*) FROM dst"), std::to_string(rows));
  EXPECT_EQ(testsupport::rows(conn, "SELECT s.rowid, quote(s.id), quote(d.id), quote(s.amount), quote(d.amount), "
                                    "quote(s.name), quote(d.name), quote(s.data), quote(d.data) FROM src s "
                                    "JOIN dst d ON d.rowid = s.rowid WHERE NOT (" + same + ") LIMIT 3"),
            std::vector<std::string>{});

  // The file as Python's csv module reads it: the same cells as ours.
  const auto python = pythonRecords(csv);
  ASSERT_TRUE(python.has_value());
  EXPECT_EQ(*python, asTexts(readBack(csv)));
  const std::string bytes = testsupport::fileBytes(csv);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF" "id,amount,name,note,data\r\n", 0), 0u);
}

// The exported file read by LibreOffice's CSV import (UTF-8, comma,
// quotes; quoted fields as texts): the same cells. A number the sheet made
// of an unquoted field has the field's value; a text is the field's text
// with its line breaks as the sheet keeps them (LF).
TEST(CsvRoundTrip, LibreOfficeReadsTheSameCells) {
  if (!output("command -v soffice")) GTEST_SKIP() << "soffice is not installed";
  testsupport::TempDir dir;
  const std::string db = dir.file("lo.db");
  testsupport::RawDb(db).exec(
      "CREATE TABLE t(i INTEGER, r REAL, s TEXT, b BLOB);"
      "INSERT INTO t VALUES(1, 1.5, '中文, \"quoted\"', x'00FF'), (NULL, 0.1, 'line1' || char(13, 10) || 'line2', NULL),"
      "(-7, 1e20, '=1+1', x'41'), (42, 2.0, NULL, x''), (9007199254740993, -0.25, '', NULL),"
      "(0, 5e-324, replace(hex(zeroblob(3000)), '0', '长'), NULL)");
  const std::string csv = dir.file("lo.csv");
  ASSERT_EQ(testsupport::runCli({db, "export", "SELECT * FROM t", csv}).rc, 0);
  const std::string convert = "cd " + ShellQuoted(dir.path().string()) + " && HOME=" +
                              ShellQuoted(dir.path().string()) +
                              " soffice --headless --infilter=CSV:44,34,76,1,,1033,true,false --convert-to xlsx " +
                              ShellQuoted(csv);
  ASSERT_TRUE(output(convert).has_value()) << convert;
  const auto sheet =
      output(std::string(MB_PYTHON) + " " + ShellQuoted(MB_SHEET_READER) + " " + ShellQuoted(dir.file("lo.xlsx")));
  ASSERT_TRUE(sheet.has_value());

  const std::vector<std::vector<std::string>> ours = asTexts(readBack(csv));
  std::vector<std::vector<std::string>> cells = tabbedLines(*sheet);
  cells.erase(cells.begin());  // the line that describes the sheet
  ASSERT_EQ(cells.size(), ours.size());
  for (std::size_t r = 0; r < ours.size(); ++r) {
    ASSERT_EQ(cells[r].size(), ours[r].size()) << "row " << r;
    for (std::size_t c = 0; c < ours[r].size(); ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
      const std::string& cell = cells[r][c];
      const std::string& field = ours[r][c];
      if (cell.rfind("n:", 0) == 0) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.15g", std::strtod(field.c_str(), nullptr));
        EXPECT_EQ(cell.substr(2), shown) << field;
      } else if (cell == "e:") {
        EXPECT_EQ(field, "");
      } else {
        std::string text;  // read_sheet.py's escapes undone
        for (std::size_t i = 2; i < cell.size(); ++i) {
          if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char e = cell[++i];
            text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
          } else {
            text += cell[i];
          }
        }
        std::string expected;
        for (std::size_t i = 0; i < field.size(); ++i) {
          if (field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n') continue;
          expected += field[i] == '\r' ? '\n' : field[i];
        }
        EXPECT_EQ(text, expected);
      }
    }
  }
}
