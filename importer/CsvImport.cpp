/*
 * Imports a CSV file into a new or an existing table in phases that Step advances within a time
 * budget. A probe pass settles the encoding. The titles are then read, checked and matched to the
 * table's columns; when the table is to be created, a scan pass instead infers each column's type
 * from every record. The insert pass binds each record through a BulkInsert under one savepoint,
 * which is released only once the whole file is in. Progress counts one file size per pass, and
 * Run drives Step in 100 ms slices.
 */
#include "importer/CsvImport.h"

#include <algorithm>
#include <cmath>

#include "dbaccess/BulkInsert.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/TableStructure.h"
#include "dbaccess/TextUtil.h"
#include "dbaccess/WorkControl.h"
#include "importer/ImportError.h"
#include "importer/ValueClass.h"

namespace importer {
namespace {

// The savepoint that holds every row of one import.
constexpr const char kSavepoint[] = "MB_CSV_IMPORT";
// How many records go between two looks at the clock.
constexpr int kRecordsPerLook = 256;
// Integers beyond this magnitude a REAL column would round.
constexpr std::int64_t kExactInReal = std::int64_t{1} << 53;

// Whether a column declared with this type has INTEGER, REAL or NUMERIC
// affinity (the engine's rules: "INT" makes INTEGER; "CHAR", "CLOB" or
// "TEXT" TEXT; "BLOB" or no type BLOB; "REAL", "FLOA" or "DOUB" REAL; any
// other NUMERIC).
bool numericAffinity(const std::string& declared) {
  // The tests run in the engine's order of precedence. "VARCHAR(10)" gives false, "DOUBLE" and
  // "DECIMAL(10,2)" give true, and an empty type gives false.
  const std::string t = dbaccess::upperAscii(declared);
  auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
  if (has("INT")) return true;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return false;
  if (has("BLOB") || t.empty()) return false;
  return true;
}

std::string quotedTitle(const std::string& title) { return "\"" + title + "\""; }

}  // namespace

const char* TypeName(InferredType type) noexcept {
  switch (type) {
    case InferredType::Integer: return "INTEGER";
    case InferredType::Real: return "REAL";
    case InferredType::Numeric: return "NUMERIC";
    case InferredType::Text: break;
  }
  return "TEXT";
}

CsvImport::CsvImport(dbaccess::DatabaseConnection& conn, ImportRequest request)
    : m_conn(conn), m_request(std::move(request)) {
  // Checked before the file is opened; a separator of 0 passes, and readTitles then detects one.
  if (m_request.separator == '"' || m_request.separator == '\r' || m_request.separator == '\n')
    throw ImportError(kBadSeparator, "A quote or a line end cannot separate fields");
  m_probe = std::make_unique<EncodingProbe>(m_request.file);
  m_size = m_probe->Size();
}

CsvImport::~CsvImport() = default;

std::int64_t CsvImport::Total() const noexcept {
  // Three passes when the table is created (probe, scan, insert), two otherwise; a 1000-byte file
  // to be created totals 3000.
  return static_cast<std::int64_t>(m_size) * (m_request.create ? 3 : 2);
}

std::int64_t CsvImport::Done() const noexcept {
  std::uint64_t current = 0;
  // Within a pass the bytes read so far count, capped at the file size. For a created table from a
  // 1000-byte file, 400 bytes into the insert pass gives 2 × 1000 + 400 = 2400 of 3000.
  if (m_phase == Phase::Probe && m_probe) current = m_probe->BytesRead();
  else if (m_text && m_phase != Phase::Finished) current = std::min(m_text->BytesRead(), m_size);
  return std::min(Total(), static_cast<std::int64_t>(m_size) * m_passesDone + static_cast<std::int64_t>(current));
}

void CsvImport::openReader() {
  // Each call starts a new reader at the beginning of the file, so the scan pass and the insert
  // pass each read it whole.
  m_text = std::make_unique<FileText>(m_request.file, m_encoding, m_textEnd);
  m_reader = std::make_unique<CsvReader>(*m_text, m_separator);
  if (m_textEnd != UINT64_MAX)
    m_reader->SetBadEncodingText("bytes that are not UTF-8, in a file that begins with the UTF-8 byte-order mark");
}

void CsvImport::readTitles() {
  m_encoding = m_probe->Encoding();
  if (m_probe->ByteOrderMark() && m_encoding == TextEncoding::Gb18030) {
    // Marked as UTF-8 but not UTF-8: it is read as UTF-8 up to the first
    // bad byte, where the reader stops with the line.
    m_encoding = TextEncoding::Utf8;
    m_textEnd = m_probe->FirstBadByte();
  }
  // The probe is freed here; from now on Done counts bytes through m_text.
  m_probe.reset();

  if (m_request.separator != 0) {
    m_separator = m_request.separator;
  } else {
    // A separate sample takes one read. DetectSeparator is told whether that read reached the
    // file's end, and a file with no text at all falls back to a comma.
    FileText sample(m_request.file, m_encoding, m_textEnd);
    std::string text;
    const bool any = sample.Read(text) == ReadResult::Text;
    m_separator = any ? CsvReader::DetectSeparator(text, sample.BytesRead() >= sample.Size()) : ',';
  }
  openReader();

  if (!m_reader->Next()) throw ImportError(kNoTitles, "The file holds no column titles");
  for (std::size_t i = 0; i < m_reader->FieldCount(); ++i) m_titles.push_back(m_reader->Fields()[i].text);
  for (std::size_t i = 0; i < m_titles.size(); ++i)
    for (std::size_t k = 0; k < i; ++k)
      if (dbaccess::equalsNoCase(m_titles[i], m_titles[k]))
        throw LineError(kRepeatedTitle, 1, "the column title " + quotedTitle(m_titles[i]) + " appears twice");

  const std::optional<dbaccess::TableStructure> table = dbaccess::FindTableStructure(m_conn, m_request.table);
  if (m_request.create) {
    if (table)
      throw ImportError(kTableExists, "Table or view '" + m_request.table + "' already exists");
    const dbaccess::ParsedName name = dbaccess::ParseObjectName(m_request.table);
    m_schema = name.catalog.empty() ? "main" : name.catalog;
    m_table = name.name;
    m_columns = m_titles;
    // Every column starts as INTEGER and scanRecord only widens it; the flags note whether a
    // column held any value and whether it held an integer beyond 2^53.
    m_types.assign(m_titles.size(), InferredType::Integer);
    m_anyValue.assign(m_titles.size(), false);
    m_bigInteger.assign(m_titles.size(), false);
    m_phase = Phase::Scan;
    return;
  }
  if (!table) throw dbaccess::DalError::layer(dbaccess::kTagEngine, dbaccess::kObjectNotFoundCode,
                                              "Table or view '" + m_request.table + "' not found");
  m_schema = table->schema;
  m_table = table->name;
  for (const std::string& title : m_titles) {
    // Titles match columns with letter case ignored, and the table's own spelling is kept. Columns
    // without a title are left out of the insert.
    const auto column = std::find_if(table->columns.begin(), table->columns.end(),
                                     [&](const dbaccess::StructureColumn& c) { return dbaccess::equalsNoCase(c.name, title); });
    if (column == table->columns.end())
      throw LineError(kUnknownTitle, 1,
                      "the column title " + quotedTitle(title) + " matches no column of the table " + m_request.table);
    m_columns.push_back(column->name);
    m_numeric.push_back(numericAffinity(column->declaredType));
  }
  m_phase = Phase::Begin;
}

bool CsvImport::blankLine() const noexcept {
  // With a single title, a line with one empty unquoted field is not skipped: it is a record whose
  // value is NULL.
  return m_titles.size() > 1 && m_reader->FieldCount() == 1 && m_reader->Fields()[0].text.empty() &&
         !m_reader->Fields()[0].quoted;
}

void CsvImport::checkRecord() {
  const std::size_t n = m_reader->FieldCount();
  if (n == m_titles.size()) return;
  // Reports the record's own line; 2 fields against 3 titles reads "2 fields, fewer than the 3
  // column titles".
  throw LineError(kFieldCount, m_reader->RecordLine(),
                  std::to_string(n) + (n == 1 ? " field, " : " fields, ") + (n > m_titles.size() ? "more" : "fewer") +
                      " than the " + std::to_string(m_titles.size()) + " column titles");
}

void CsvImport::scanRecord() {
  checkRecord();
  for (std::size_t i = 0; i < m_titles.size(); ++i) {
    const CsvField& f = m_reader->Fields()[i];
    if (f.text.empty() && !f.quoted) continue;  // NULL
    // A quoted empty field ("") counts as a value and is classified.
    m_anyValue[i] = true;
    // Text is final, so later values go unclassified; Real never returns to Integer.
    if (m_types[i] == InferredType::Text) continue;
    const ClassifiedValue v = Classify(f.text);
    if (v.kind == ValueClass::Text) {
      m_types[i] = InferredType::Text;
    } else if (v.kind == ValueClass::Real) {
      m_types[i] = InferredType::Real;
    } else if (v.integer > kExactInReal || v.integer < -kExactInReal) {
      // Matters only if the column ends REAL, which begin then makes NUMERIC; a column of big
      // integers alone stays INTEGER.
      m_bigInteger[i] = true;
    }
  }
}

void CsvImport::begin() {
  // Opened before CREATE TABLE, so the new table and its rows are under the same savepoint.
  m_savepoint.emplace(m_conn, kSavepoint);
  if (m_request.create) {
    std::string sql = "CREATE TABLE " + dbaccess::QuoteIdentifier(m_schema) + "." + dbaccess::QuoteIdentifier(m_table) + "(";
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      // A column that held only NULLs becomes TEXT.
      if (!m_anyValue[i]) m_types[i] = InferredType::Text;
      if (m_types[i] == InferredType::Real && m_bigInteger[i]) m_types[i] = InferredType::Numeric;
      sql += (i ? ", " : "") + dbaccess::QuoteIdentifier(m_columns[i]) + " " + TypeName(m_types[i]);
      // For a created table m_numeric is filled here; readTitles fills it for an existing table.
      m_numeric.push_back(m_types[i] != InferredType::Text);
    }
    m_conn.runOnce(sql + ")");
  }
  m_insert = std::make_unique<dbaccess::BulkInsert>(m_conn, m_schema, m_table, m_columns);
  m_phase = Phase::Insert;
}

void CsvImport::insertRecord() {
  checkRecord();
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const CsvField& f = m_reader->Fields()[i];
    const int column = static_cast<int>(i);
    if (f.text.empty() && !f.quoted) {
      m_insert->BindNull(column);
      continue;
    }
    // Only numeric columns try a number. Other fields, and every field of a text column, are bound
    // as written, so "007" stays "007".
    if (m_numeric[i]) {
      const ClassifiedValue v = Classify(f.text);
      if (v.kind == ValueClass::Integer) {
        m_insert->BindInteger(column, v.integer);
        continue;
      }
      if (v.kind == ValueClass::Real) {
        m_insert->BindReal(column, v.real);
        continue;
      }
    }
    m_insert->BindText(column, f.text);
  }
  m_insert->Insert();
  ++m_rows;
}

bool CsvImport::eachRecord(std::chrono::steady_clock::time_point until, void (CsvImport::*take)()) {
  for (int n = 0;; ++n) {
    // The clock is read only every 256 records, so a call takes at least 256 records, unless the
    // file ends first, even with the budget spent.
    if (n == kRecordsPerLook) {
      if (std::chrono::steady_clock::now() >= until) return false;
      n = 0;
    }
    // Returns true only when the reader runs out; the reader keeps its place, so the next call
    // goes on with the next record.
    if (!m_reader->Next()) return true;
    if (!blankLine()) (this->*take)();
  }
}

bool CsvImport::Step(std::chrono::milliseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  // Titles and Begin run on within the same call; only the probe, scan and insert passes stop
  // early by returning true.
  for (;;) {
    switch (m_phase) {
      case Phase::Probe:
        while (m_probe->Step())
          if (std::chrono::steady_clock::now() >= until) return true;
        ++m_passesDone;
        m_phase = Phase::Titles;
        break;
      case Phase::Titles:
        readTitles();
        break;
      case Phase::Scan:
        if (!eachRecord(until, &CsvImport::scanRecord)) return true;
        ++m_passesDone;
        openReader();
        // The insert pass reopens the file and skips the title record.
        m_reader->Next();  // the titles again
        m_phase = Phase::Begin;
        break;
      case Phase::Begin:
        begin();
        break;
      case Phase::Insert:
        if (!eachRecord(until, &CsvImport::insertRecord)) return true;
        ++m_passesDone;
        // The bulk insert is let go before the savepoint is released, and the phase becomes
        // Finished only after both; a later call returns false at once.
        m_insert.reset();
        m_savepoint->Release();
        m_phase = Phase::Finished;
        return false;
      case Phase::Finished:
        return false;
    }
  }
}

void CsvImport::Run(dbaccess::WorkControl* control) {
  for (;;) {
    // Cancelling takes effect between slices; with a null control the import runs with no checks
    // and no reports.
    if (control && control->cancelled()) throw dbaccess::WorkCancelled();
    const bool more = Step(std::chrono::milliseconds(100));
    if (control) control->report(Done(), Total());
    if (!more) return;
  }
}

}  // namespace importer
