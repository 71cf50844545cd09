// The CSV import: the records of a CSV file into a table of the connection,
// all in one savepoint (one transaction, or a part of the one the user has
// open), under the connection's key, so an encrypted file stays encrypted.
//
//   1. The file's encoding: UTF-8 when every byte is well-formed UTF-8
//      (a byte-order mark is dropped), else GB18030 (TextSource.h). A file
//      that starts with the UTF-8 byte-order mark and is not UTF-8 is an
//      error.
//   2. The separator: given, or found among comma, semicolon and tab from
//      the first records (CsvReader::DetectSeparator).
//   3. The first record holds the column titles.
//      - Into an existing table: each title names a column of it (ASCII
//        letter case ignored); a title that names none, or a title given
//        twice, is an error. Columns without a title get their defaults.
//      - Into a new table (create): the table must not exist; the whole
//        file is read once first, and each column's type is inferred from
//        its values (ValueClass.h): INTEGER when all are integers, REAL
//        when all are numbers and some are reals (NUMERIC when an integer
//        is too large for a real to hold it exactly), TEXT otherwise or
//        when the column holds no value.
//   4. Every further record is one row; its fields go to the titles'
//      columns in order. An empty field is NULL, a quoted empty field ("")
//      an empty text. A column whose type has numeric affinity takes
//      integers and reals as numbers (read exactly), everything else as
//      text; other columns take texts. Values are always bound.
//      A record with more or fewer fields than there are titles is an
//      error; so is any fault of the file's text. An empty line is skipped
//      when there are several columns (in a one-column file it is a NULL).
//   5. The savepoint is released: the rows are kept.
//
// Any error, and destroying the import before it finished (a cancel),
// rolls everything back, the new table included: the database is exactly
// as it was. Errors about the file's content name the line.
//
// The work runs in slices (Step), so that the window can show progress and
// let the user cancel between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/RowSavepoint.h"
#include "importer/CsvReader.h"
#include "importer/TextSource.h"

namespace dbaccess {
class BulkInsert;
class DatabaseConnection;
class WorkControl;
}  // namespace dbaccess

namespace importer {

struct ImportRequest {
  std::string file;
  std::string table;      // named as the table list names it (quoted where needed)
  bool create = false;    // into a new table with inferred types
  char separator = 0;     // 0: detected; never a quote or a line end
};

// The type a new table's column gets from its values.
enum class InferredType { Integer, Real, Numeric, Text };
const char* TypeName(InferredType type) noexcept;

class CsvImport {
public:
  CsvImport(dbaccess::DatabaseConnection& conn, ImportRequest request);
  ~CsvImport();
  CsvImport(const CsvImport&) = delete;
  CsvImport& operator=(const CsvImport&) = delete;

  // Works for about budget; false once every row is in and kept. Raises
  // the import's or the engine's error; the import is then over, and
  // destroying it leaves the database as it was.
  bool Step(std::chrono::milliseconds budget);
  // Runs every step; control, when given, gets the progress and may cancel
  // (dbaccess::WorkCancelled, with everything undone once the import is
  // destroyed).
  void Run(dbaccess::WorkControl* control = nullptr);

  // Progress in bytes of the file read, over every pass it needs.
  std::int64_t Done() const noexcept;
  std::int64_t Total() const noexcept;
  std::int64_t RowsImported() const noexcept { return m_rows; }
  TextEncoding Encoding() const noexcept { return m_encoding; }
  char Separator() const noexcept { return m_separator; }
  // The columns of a new table with their inferred types (after the first pass).
  const std::vector<InferredType>& InferredTypes() const noexcept { return m_types; }

private:
  enum class Phase { Probe, Titles, Scan, Begin, Insert, Finished };

  void readTitles();
  void openReader();
  void checkRecord();
  void scanRecord();
  void begin();
  void insertRecord();
  bool blankLine() const noexcept;
  // Hands every further record but blank lines to take until the text ends
  // (true) or the time is up (false).
  bool eachRecord(std::chrono::steady_clock::time_point until, void (CsvImport::*take)());

  dbaccess::DatabaseConnection& m_conn;
  ImportRequest m_request;
  Phase m_phase = Phase::Probe;
  std::unique_ptr<EncodingProbe> m_probe;
  TextEncoding m_encoding = TextEncoding::Utf8;
  std::uint64_t m_textEnd = UINT64_MAX;  // a UTF-8 file marked so: where it stops being UTF-8
  char m_separator = ',';
  std::uint64_t m_size = 0;
  std::int64_t m_passesDone = 0;  // whole passes over the file so far (the probe's included)
  std::unique_ptr<FileText> m_text;
  std::unique_ptr<CsvReader> m_reader;

  std::vector<std::string> m_titles;
  std::string m_schema;               // where the rows go
  std::string m_table;
  std::vector<std::string> m_columns;  // the titles' columns, as the table names them
  std::vector<bool> m_numeric;         // whether each takes numbers
  std::vector<InferredType> m_types;   // create: per column
  std::vector<bool> m_anyValue;        // create: whether a column holds a value
  std::vector<bool> m_bigInteger;      // create: an integer past 2^53 seen

  // Declared in this order: the insert statement goes before the savepoint
  // rolls back.
  std::optional<dbaccess::RowSavepoint> m_savepoint;
  std::unique_ptr<dbaccess::BulkInsert> m_insert;
  std::int64_t m_rows = 0;
};

}  // namespace importer
