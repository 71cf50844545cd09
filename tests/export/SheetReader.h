// Reads a spreadsheet file back through read_sheet.py, with the Debian
// readers (python3-xlrd for .xls, python3-openpyxl for .xlsx), and the
// expected form of cells in its output. How the reader is started is this
// header's platform seam (runSheetReader).
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#endif

#include <gtest/gtest.h>

#include "export/CellText.h"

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

inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

namespace detail {

#if defined(_WIN32)

// Under Wine a Windows program cannot start the Linux reader: the reader
// runs as a service on the Linux side (scripts/windows/sheet_reader_service.py,
// started by scripts/test-windows.sh), which answers requests dropped into
// the folder that MB_SHEET_READER_QUEUE names. True when the reader ran and
// succeeded; output gets what it printed.
inline bool runSheetReader(const std::string& args, std::string& output) {
  const char* queue = std::getenv("MB_SHEET_READER_QUEUE");
  if (queue == nullptr) {
    output = "MB_SHEET_READER_QUEUE is not set: run the Windows tests through scripts/test-windows.sh";
    return false;
  }
  static std::atomic<int> counter{0};
  const std::filesystem::path base = std::filesystem::path(queue) /
      (std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  auto named = [&](const char* ext) { return std::filesystem::path(base).concat(ext); };
  std::ofstream(named(".tmp"), std::ios::binary) << args;
  std::filesystem::rename(named(".tmp"), named(".req"));
  // The service answers within seconds; the limit only ends a run whose
  // service is gone.
  for (int waited = 0; !std::filesystem::exists(named(".done")); waited += 20) {
    if (waited > 600000) {
      output = "the sheet reader service did not answer";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream out(named(".out"), std::ios::binary), done(named(".done"));
  output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  int status = -1;
  done >> status;
  out.close();
  done.close();
  std::filesystem::remove(named(".out"));
  std::filesystem::remove(named(".done"));
  return status == 0;
}

#else

inline bool runSheetReader(const std::string& args, std::string& output) {
  const std::string command = std::string(MB_PYTHON) + " " + shellQuoted(MB_SHEET_READER) + args + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  }
  return pipe && pclose(pipe) == 0;
}

#endif

// Runs the reader with args and splits what it printed into sheets.
inline std::vector<SheetRead> runReader(const std::string& args, std::size_t expected) {
  std::string output;
  const bool ran = runSheetReader(args, output);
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
  for (const std::string& p : paths) args += " " + shellQuoted(p);
  return detail::runReader(args, paths.size());
}

// Rows first to last (1-based); all rows when last is 0.
inline SheetRead readSheet(const std::string& path, int first = 1, int last = 0) {
  std::string args = " " + shellQuoted(path);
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
