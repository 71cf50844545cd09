// The write-back against a simple model: random tables (typed and untyped
// columns; keys with trailing blanks and tabs, reals under integer kinds,
// dates with and without times, NULLs, identical rows, NOCASE texts, BLOBs,
// integers past 2^53), random edits, inserts and deletes through the result
// set, read in order and through the table window. After each operation the
// file equals the model (the row identifiers included): exactly the
// intended row changed as intended, or the operation was refused and
// nothing changed; and the result set shows every row as the engine stored
// it.
//
// The seed is fixed (MB_WRITEBACK_SEED chooses another) and printed with
// every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "dbaccess/DalError.h"
#include "dbaccess/EngineHandles.h"
#include "dbaccess/RowReader.h"
#include "grid/StoredValue.h"
#include "support/GridFixture.h"

namespace {

using dbaccess::ParamValue;
using grid::StoredValue;
using testsupport::GridDb;

constexpr unsigned kSeed = 25031;
constexpr int kTables = 100;
constexpr int kOperations = 40;  // per table and way of reading

unsigned seed() {
  const char* s = std::getenv("MB_WRITEBACK_SEED");
  return s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : kSeed;
}

// Values the tables start with; each is stored as the column's affinity
// makes it.
const std::vector<ParamValue> kStarting = {
    ParamValue{},
    ParamValue{std::int64_t{1}},
    ParamValue{std::int64_t{2}},
    ParamValue{std::int64_t{-1}},
    ParamValue{std::int64_t{9007199254740993}},
    ParamValue{9007199254740992.0},
    ParamValue{1.5},
    ParamValue{1.0},
    ParamValue{0.1},
    ParamValue{std::string("k")},
    ParamValue{std::string("k ")},
    ParamValue{std::string("k\t")},
    ParamValue{std::string("K")},
    ParamValue{std::string("")},
    ParamValue{std::string("2015-12-01")},
    ParamValue{std::string("2015-12-01 10:30")},
    ParamValue{std::string("1.50")},
    ParamValue{std::string("yes")},
    ParamValue{dbaccess::Blob{0x00}},
    ParamValue{dbaccess::Blob{'k'}},
};

// Texts typed into fields, in the fixture's German formats; each field
// takes those its kind accepts.
const std::vector<std::string> kTyped = {"7",    "-3",  "1",          "9007199254740993",    "1,5",     "2",
                                         "0,1",  "12,5", "k",         "k ",                  "K",       "",
                                         "neu",  "01.12.2015",        "01.12.2015 10:30:00", "10:30:00", "True",
                                         "False"};

const std::vector<std::string> kTypes = {"INTEGER", "INT",     "TEXT",        "REAL",    "DATE",
                                         "DATETIME", "NUMERIC", "BLOB",        "",        "VARCHAR(10)",
                                         "BOOLEAN",  "DOUBLE",  "DECIMAL(10,2)"};

struct Column {
  std::string name, type, rest;
};

struct Schema {
  enum Key { IntegerKey, NoKey, TextKey, WithoutRowid } key = NoKey;
  std::vector<Column> columns;
  bool rowid() const { return key != WithoutRowid; }
  std::string create() const {
    std::string sql = "CREATE TABLE t(";
    for (std::size_t i = 0; i < columns.size(); ++i)
      sql += (i ? ", " : "") + columns[i].name + " " + columns[i].type + " " + columns[i].rest;
    return sql + ")" + (key == WithoutRowid ? " WITHOUT ROWID" : "");
  }
};

struct ModelRow {
  std::int64_t rowid = 0;  // rowid tables
  std::vector<StoredValue> values;
};

// A value as a text that compares exactly (a real by its bits).
std::string keyOf(const StoredValue& v) {
  switch (v.index()) {
    case 0: return "NULL";
    case 1: return "int " + std::to_string(std::get<std::int64_t>(v));
    case 2: {
      std::uint64_t bits;
      const double d = std::get<double>(v);
      std::memcpy(&bits, &d, sizeof bits);
      return "real " + std::to_string(d) + "#" + std::to_string(bits);
    }
    case 3: return "text '" + std::get<std::string>(v) + "'";
    default: {
      const grid::Bytes& b = std::get<grid::Bytes>(v);
      return "blob " + std::string(b.begin(), b.end());
    }
  }
}

std::string keyOf(const ModelRow& r, bool rowid) {
  std::string k = rowid ? "[" + std::to_string(r.rowid) + "] " : "";
  for (const StoredValue& v : r.values) k += keyOf(v) + "; ";
  return k;
}

std::vector<std::string> keysOf(const std::vector<ModelRow>& rows, bool rowid, bool sorted) {
  std::vector<std::string> keys;
  for (const ModelRow& r : rows) keys.push_back(keyOf(r, rowid));
  if (sorted) std::sort(keys.begin(), keys.end());
  return keys;
}

void bindValue(sqlite3_stmt* st, int index, const ParamValue& value, dbaccess::ParamType type) {
  dbaccess::CommandParam p;
  p.Value = value;
  p.DataType = type == dbaccess::ParamType::ptUnknown ? dbaccess::typeOfValue(value) : type;
  dbaccess::bindParam(st, index, p);
}

// The file as the engine holds it, and what a column stores for a value.
class Engine {
public:
  explicit Engine(sqlite3* db) : m_db(db) {
    sqlite3* scratch = nullptr;
    sqlite3_open(":memory:", &scratch);
    m_scratch.reset(scratch);
  }

  // The rows of the table in the order the in-order statement reads them.
  std::vector<ModelRow> rows(bool rowid) const {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(m_db, rowid ? "SELECT rowid, * FROM t WHERE 1 = 1" : "SELECT * FROM t WHERE 1 = 1", -1,
                       &raw, nullptr);
    const dbaccess::StmtHandle st(raw);
    const dbaccess::RowReader reader(raw);
    std::vector<ModelRow> out;
    while (sqlite3_step(raw) == SQLITE_ROW) {
      ModelRow r;
      if (rowid) r.rowid = sqlite3_column_int64(raw, 0);
      for (int c = rowid ? 1 : 0; c < sqlite3_column_count(raw); ++c) r.values.push_back(grid::ReadStored(reader, c));
      out.push_back(std::move(r));
    }
    return out;
  }

  // What a column of the declared type stores when given value.
  StoredValue stored(const std::string& type, const ParamValue& value, dbaccess::ParamType paramType) {
    if (!m_tables.count(type)) {
      const std::string name = "s" + std::to_string(m_tables.size());
      sqlite3_exec(m_scratch.get(), ("CREATE TABLE " + name + "(c " + type + ")").c_str(), nullptr, nullptr, nullptr);
      m_tables[type] = name;
    }
    const std::string& name = m_tables[type];
    sqlite3_exec(m_scratch.get(), ("DELETE FROM " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(m_scratch.get(), ("INSERT INTO " + name + " VALUES(?1)").c_str(), -1, &raw, nullptr);
    dbaccess::StmtHandle insert(raw);
    bindValue(raw, 1, value, paramType);
    sqlite3_step(raw);
    sqlite3_prepare_v2(m_scratch.get(), ("SELECT c FROM " + name).c_str(), -1, &raw, nullptr);
    dbaccess::StmtHandle select(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::string("<not stored>");
    return grid::ReadStored(dbaccess::RowReader(raw), 0);
  }

private:
  sqlite3* m_db;
  dbaccess::DbHandle m_scratch;
  std::map<std::string, std::string> m_tables;
};

class WriteBackModel {
public:
  WriteBackModel(unsigned seed, int table) : m_rng(seed + 7919u * static_cast<unsigned>(table)), m_engine(m_db.conn.handle()) {
    makeSchema();
    m_db.exec(m_schema.create());
    fill();
  }

  const Schema& schema() const { return m_schema; }

  // Runs the operations through the statement; counts what went through.
  void run(const std::string& sql, bool window, int& done, int& refused) {
    m_window = window;
    m_db.open(sql);
    ASSERT_EQ(m_db.rs.Seekable(), window) << sql;
    m_model = m_engine.rows(m_schema.rowid());
    for (int op = 0; op < kOperations; ++op) {
      SCOPED_TRACE("operation " + std::to_string(op));
      const unsigned pick = m_rng() % 20;
      bool changed = false;
      if (pick < 9) changed = edit(refused);
      else if (pick < 13) changed = remove(refused);
      else if (pick < 19) changed = insert(refused);
      else refresh();
      if (changed) ++done;
      if (::testing::Test::HasFatalFailure()) return;
      check();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

private:
  void makeSchema() {
    const unsigned k = m_rng() % 10;  // keyless tables less often: their identical rows refuse edits
    m_schema.key = k < 3 ? Schema::IntegerKey : k < 5 ? Schema::NoKey : k < 8 ? Schema::TextKey : Schema::WithoutRowid;
    const char* nocase = m_rng() % 2 ? " COLLATE NOCASE" : "";
    switch (m_schema.key) {
      case Schema::IntegerKey: m_schema.columns.push_back({"id", "INTEGER", "PRIMARY KEY"}); break;
      case Schema::TextKey:
      case Schema::WithoutRowid: m_schema.columns.push_back({"k", "TEXT", std::string("PRIMARY KEY") + nocase}); break;
      case Schema::NoKey: break;
    }
    const int more = 2 + static_cast<int>(m_rng() % 3);
    for (int i = 0; i < more; ++i) {
      const std::string type = kTypes[m_rng() % kTypes.size()];
      const unsigned r = m_rng() % 6;
      const std::string rest = r == 0 ? "COLLATE NOCASE" : r == 1 ? "DEFAULT 'dflt'" : r == 2 ? "DEFAULT 7" : "";
      m_schema.columns.push_back({"c" + std::to_string(i), type, rest});
    }
  }

  ParamValue startingValue() { return kStarting[m_rng() % kStarting.size()]; }

  void fill() {
    const std::string marks = [&] {
      std::string m;
      for (std::size_t i = 0; i < m_schema.columns.size(); ++i) m += i ? ", ?" : "?";
      return m;
    }();
    sqlite3* db = m_db.conn.handle();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, ("INSERT OR IGNORE INTO t VALUES(" + marks + ")").c_str(), -1, &raw, nullptr);
    const dbaccess::StmtHandle st(raw);
    const int rows = 3 + static_cast<int>(m_rng() % 8);
    std::vector<ParamValue> previous;
    for (int r = 0; r < rows; ++r) {
      std::vector<ParamValue> values;
      if (!previous.empty() && m_rng() % 4 == 0) {
        values = previous;  // an identical row
      } else {
        for (std::size_t c = 0; c < m_schema.columns.size(); ++c) values.push_back(startingValue());
        if (m_schema.key == Schema::IntegerKey) values[0] = m_rng() % 2 ? ParamValue{} : ParamValue{std::int64_t(m_rng() % 20)};
      }
      for (std::size_t c = 0; c < values.size(); ++c) bindValue(raw, static_cast<int>(c + 1), values[c], dbaccess::ParamType::ptUnknown);
      sqlite3_step(raw);  // a row the constraints refuse is left out
      sqlite3_reset(raw);
      previous = values;
    }
  }

  const std::vector<int> writableFields() {
    std::vector<int> fields;
    for (int f = 0; f < m_db.rs.FieldCount(); ++f)
      if (!m_db.rs.FieldAt(f).ReadOnly()) fields.push_back(f);
    return fields;
  }

  // Sets the field from a random typed text; false when the field refuses
  // it.
  bool type(int field) {
    try {
      m_db.rs.FieldAt(field).SetText(kTyped[m_rng() % kTyped.size()]);
      return true;
    } catch (const dbaccess::DalError&) {
      return false;
    }
  }

  // The value the last statement carried for column (its first NEW one).
  const grid::StatementParam* newParam(int column) const {
    for (const grid::StatementParam& p : m_db.rs.LastStatements().at(0).params)
      if (p.isNew && p.column == column) return &p;
    return nullptr;
  }

  StoredValue storedFor(int column, const grid::StatementParam& p) {
    return m_engine.stored(m_schema.columns[static_cast<std::size_t>(column)].type, p.value, p.type);
  }

  void order() {
    if (m_window)
      std::stable_sort(m_model.begin(), m_model.end(), [](const ModelRow& a, const ModelRow& b) { return a.rowid < b.rowid; });
  }

  // Posts; on a refusal the row goes back and nothing may have changed.
  bool post(int& refused) {
    try {
      m_db.rs.Post();
      return true;
    } catch (const dbaccess::DalError&) {
      m_db.rs.Cancel();
      ++refused;
      return false;
    }
  }

  bool edit(int& refused) {
    const std::vector<int> fields = writableFields();
    if (m_model.empty() || fields.empty()) return false;
    const int row = static_cast<int>(m_rng() % m_model.size());
    const int field = fields[m_rng() % fields.size()];
    m_db.rs.MoveTo(row + 1);
    EXPECT_EQ(m_db.rs.RecNo(), row + 1);
    m_db.rs.Edit();
    if (!type(field)) {
      m_db.rs.Cancel();
      return false;
    }
    if (!post(refused) || m_db.rs.LastStatements().empty()) return false;
    const int column = m_db.rs.ColumnOfField(field);
    const grid::StatementParam* p = newParam(column);
    EXPECT_TRUE(p) << m_db.rs.LastStatements().at(0).text;
    if (!p) return false;
    ModelRow& r = m_model[static_cast<std::size_t>(row)];
    r.values[static_cast<std::size_t>(column)] = storedFor(column, *p);
    if (m_schema.key == Schema::IntegerKey && column == 0) r.rowid = std::get<std::int64_t>(r.values[0]);
    order();
    return true;
  }

  bool remove(int& refused) {
    if (m_model.empty()) return false;
    const int row = static_cast<int>(m_rng() % m_model.size());
    m_db.rs.MoveTo(row + 1);
    try {
      m_db.rs.Delete();
    } catch (const dbaccess::DalError&) {
      ++refused;
      return false;
    }
    m_model.erase(m_model.begin() + row);
    return true;
  }

  bool insert(int& refused) {
    const bool append = m_model.empty() || m_rng() % 2 == 0;
    const auto at = append ? m_model.size() : m_rng() % m_model.size();
    if (append) {
      m_db.rs.Append();
    } else {
      m_db.rs.MoveTo(static_cast<int>(at) + 1);
      m_db.rs.Insert();
    }
    // A text key is given most often (a rowid table's may be NULL, twice).
    const std::vector<int> fields = writableFields();
    if (m_schema.key == Schema::TextKey || m_schema.key == Schema::WithoutRowid)
      if (m_rng() % 8 != 0) type(0);
    const int typed = fields.empty() ? 0 : 1 + static_cast<int>(m_rng() % fields.size());
    for (int i = 0; i < typed; ++i) type(fields[m_rng() % fields.size()]);
    if (!m_db.rs.Modified()) {
      m_db.rs.Cancel();
      return false;
    }
    if (!post(refused)) return false;
    // The file holds one row more: the new one.
    const bool rowid = m_schema.rowid();
    std::vector<std::string> before = keysOf(m_model, rowid, true);
    const std::vector<ModelRow> now = m_engine.rows(rowid);
    std::vector<const ModelRow*> added;
    for (const ModelRow& r : now) {
      const auto it = std::find(before.begin(), before.end(), keyOf(r, rowid));
      if (it != before.end()) before.erase(it);
      else added.push_back(&r);
    }
    EXPECT_TRUE(before.empty()) << "a row went: " << before.front();
    EXPECT_EQ(added.size(), 1u);
    if (added.size() != 1) return false;
    // Each column given a value holds it as stored (a NULL given to an
    // INTEGER PRIMARY KEY lets the engine choose).
    for (std::size_t c = 0; c < m_schema.columns.size(); ++c) {
      const grid::StatementParam* p = newParam(static_cast<int>(c));
      if (!p || (m_schema.key == Schema::IntegerKey && c == 0 && std::holds_alternative<std::monostate>(p->value)))
        continue;
      EXPECT_EQ(keyOf(added.front()->values[c]), keyOf(storedFor(static_cast<int>(c), *p))) << "column " << c;
    }
    m_model.insert(m_model.begin() + static_cast<std::ptrdiff_t>(at), *added.front());
    order();
    return true;
  }

  void refresh() {
    m_db.rs.Refresh();
    m_model = m_engine.rows(m_schema.rowid());
  }

  // The file equals the model, and the result set shows the model's rows in
  // its order, each as stored.
  void check() {
    const bool rowid = m_schema.rowid();
    ASSERT_EQ(keysOf(m_engine.rows(rowid), rowid, true), keysOf(m_model, rowid, true));
    ASSERT_EQ(m_db.rs.RecordCount(), static_cast<std::int64_t>(m_model.size()));
    for (std::size_t r = 0; r < m_model.size(); ++r) {
      m_db.rs.FetchRows(static_cast<int>(r), static_cast<int>(r));
      const std::vector<StoredValue>& shown = m_db.rs.StoredValues(static_cast<int>(r));
      std::string shownKey;
      for (const StoredValue& v : shown) shownKey += keyOf(v) + "; ";
      ASSERT_EQ(shownKey, keyOf(ModelRow{0, m_model[r].values}, false)) << "row " << r;
    }
  }

  std::mt19937 m_rng;
  GridDb m_db;
  Engine m_engine;
  Schema m_schema;
  std::vector<ModelRow> m_model;
  bool m_window = false;
};

TEST(WriteBackModel, RandomEditsInsertsAndDeletesChangeExactlyTheIntendedRow) {
  const unsigned s = seed();
  int done = 0, refused = 0;
  for (int table = 0; table < kTables; ++table) {
    for (const bool window : {true, false}) {
      WriteBackModel model(s, table);
      if (window && !model.schema().rowid()) continue;
      SCOPED_TRACE("seed " + std::to_string(s) + " (MB_WRITEBACK_SEED), table " + std::to_string(table) + ": " +
                   model.schema().create() + (window ? ", as a window" : ", read in order"));
      model.run(window ? "Select * from t" : "Select * from t where 1 = 1", window, done, refused);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  // Most operations go through; the refused ones (identical rows, a key
  // taken twice) changed nothing. A text typed over the same text with
  // trailing blanks, or a value typed over a stored value its kind only
  // converts, is a change too, and some of those take a key twice.
  EXPECT_GT(2 * done, 3 * refused) << done << " done, " << refused << " refused";
  EXPECT_GT(done, kTables * kOperations / 2) << done << " done, " << refused << " refused";
}

}  // namespace
