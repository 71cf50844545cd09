// Reads a spreadsheet file back through read_sheet.py, with the Debian
// readers (python3-xlrd for .xls, python3-openpyxl for .xlsx), and the
// expected form of cells in its output. The reader is started through
// tests/support/PythonReader.h.
#pragma once

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/CellText.h"
#include "support/PythonReader.h"

namespace exporttest {

struct SheetRead {
  bool ok = false;
  std::string output;  // everything the reader printed, for failure messages
  std::string name;
  int rows = 0;
  int columns = 0;
  int sheets = 0;
  std::vector<std::vector<std::string>> cells;  // the rows asked for
};

namespace detail {

// Runs the reader with args and splits what it printed into sheets.
inline std::vector<SheetRead> runReader(const std::string& args, std::size_t expected) {
  std::string output;
  const bool ran = testsupport::RunPythonReader(MB_SHEET_READER, args, output);
  std::vector<SheetRead> sheets;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() == 5 && fields[0] == "sheet") {
      sheets.emplace_back();
      SheetRead& read = sheets.back();
      read.name = fields[1];
      read.rows = std::stoi(fields[2]);
      read.columns = std::stoi(fields[3]);
      read.sheets = std::stoi(fields[4]);
    } else if (!sheets.empty()) {
      sheets.back().cells.push_back(fields);
    }
  }
  sheets.resize(expected);
  for (SheetRead& read : sheets) {
    read.ok = ran;
    read.output = output;
  }
  return sheets;
}

}  // namespace detail

// Reads several files in one run of the reader (its start-up is slow).
inline std::vector<SheetRead> readSheets(const std::vector<std::string>& paths) {
  std::string args;
  for (const std::string& p : paths) args += " " + testsupport::ShellQuoted(p);
  return detail::runReader(args, paths.size());
}

// Rows first to last (1-based); all rows when last is 0.
inline SheetRead readSheet(const std::string& path, int first = 1, int last = 0) {
  std::string args = " " + testsupport::ShellQuoted(path);
  if (last > 0) args += " " + std::to_string(first) + " " + std::to_string(last);
  return detail::runReader(args, 1)[0];
}

// A text cell as the reader prints it.
inline std::string textCell(const std::string& text) {
  std::string out = "s:";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// A number cell as the reader prints it: 15 significant digits, 17 where 15
// do not read back as the same double.
inline std::string numberCell(double value) {
  char shown[40];
  auto end = std::to_chars(shown, shown + sizeof shown, value, std::chars_format::general, 15).ptr;
  double back = 0;
  std::from_chars(shown, end, back);
  if (back != value) end = std::to_chars(shown, shown + sizeof shown, value, std::chars_format::general, 17).ptr;
  return "n:" + std::string(shown, end);
}

// The cell that an exported text must read back as: empty, the number the
// text shows, or the text itself.
inline std::string expectedCell(const std::string& text) {
  switch (exporter::ClassifyCellText(text).kind) {
    case exporter::CellKind::Empty: return "e:";
    case exporter::CellKind::Number: return "n:" + text;
    case exporter::CellKind::Text: break;
  }
  return textCell(text);
}

}  // namespace exporttest
