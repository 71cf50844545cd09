// Writes a CSV file as RFC 4180 describes it, for data exchange: UTF-8 with a
// byte-order mark first (so that spreadsheet programs read Chinese texts
// correctly), fields separated by commas, records ended by CR LF. A field is
// enclosed in double quotes when it holds a comma, a double quote, a CR or
// an LF, with every double quote inside doubled; texts are written exactly
// as given (no prefix on a text that starts with "=": the file is data, not
// a sheet to be typed into). A NULL is an empty field; an empty text is
// written as "" so that a reader can tell the two apart.
//
// The writer keeps a buffer and writes it out in large pieces; every
// failure of the file raises EOleException naming the file. A writer
// destroyed without Close closes its file quietly (the caller then drops the
// file).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace exporter {

class CsvWriter {
public:
  // Creates (or empties) the file and writes the byte-order mark.
  explicit CsvWriter(std::string path);
  ~CsvWriter();
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // The next field of the record: a text, or NULL.
  void Field(std::string_view text);
  void Null();
  void EndRecord();
  // Writes what is buffered and closes the file.
  void Close();

  // Appends text to out as one field (quoted where needed).
  static void AppendField(std::string& out, std::string_view text);

private:
  void separate();
  void flush();

  std::string m_path;
  std::FILE* m_file = nullptr;
  std::string m_buffer;
  bool m_recordStarted = false;
};

}  // namespace exporter
