// Reads the records of a CSV text (RFC 4180 and what spreadsheet programs
// write): fields separated by one separator character, records ended by
// CR LF, LF or CR; a field enclosed in double quotes may hold separators,
// line ends and doubled quotes. A quote inside a field that does not start
// with one is an ordinary character. After a closing quote only a
// separator, a line end or the end of the text may follow; a quoted field
// still open at the end of the text is an error. Both errors name the line:
// the line the field started on, and the line of the stray character.
//
// Each field says whether it was quoted, so that the import can tell an
// empty text ("") from an empty field (NULL). An empty line is a record of
// one empty field. A line end at the very end of the text ends the last
// record; it starts none.
//
// Lines are counted as a text editor counts them (CR LF, LF or CR ends
// one), inside quoted fields too, so a record's line number is the line a
// person finds it on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importer/TextSource.h"

namespace importer {

struct CsvField {
  std::string text;
  bool quoted = false;
};

class CsvReader {
public:
  CsvReader(TextSource& source, char separator);

  // Reads the next record; false at the end of the text. Raises the
  // import's error for a fault of the text (ImportError.h).
  bool Next();
  // The fields of the last record: the first FieldCount() entries.
  const std::vector<CsvField>& Fields() const noexcept { return m_fields; }
  std::size_t FieldCount() const noexcept { return m_count; }
  // The line the last record started on (1-based).
  std::int64_t RecordLine() const noexcept { return m_recordLine; }

  // The message for bytes the source cannot decode (after "Line N: ").
  void SetBadEncodingText(std::string text) { m_badEncodingText = std::move(text); }

  // The separator of a text that starts with sample (complete: the sample
  // is the whole text): the one of comma, semicolon and tab that splits the
  // first records into the same number of fields, more than one, with the
  // most fields; the comma when none does.
  static char DetectSeparator(std::string_view sample, bool complete);

private:
  bool fill();
  CsvField& beginField();
  void endLine(char c) noexcept;

  TextSource& m_source;
  char m_separator;
  std::string m_chunk;
  std::size_t m_pos = 0;
  std::vector<CsvField> m_fields;
  std::size_t m_count = 0;
  std::int64_t m_line = 1;
  std::int64_t m_recordLine = 1;
  bool m_skipLineFeed = false;  // the last record ended in CR: an LF next belongs to it
  bool m_afterCR = false;       // inside a quoted field, the last character was CR
  std::string m_badEncodingText = "bytes that are neither UTF-8 nor GB18030";
};

}  // namespace importer
