// Runs one of the tests' Python readers (tests/export/read_sheet.py,
// tests/importer/read_csv.py) with the system's python (MB_PYTHON) and
// keeps what it printed. How the reader is started is this header's
// platform seam: on Linux through a pipe; under Wine, where a Windows
// program cannot start a Linux one, through the reader service on the Linux
// side (scripts/windows/reader_service.py, run by
// scripts/test-windows.sh), which answers requests dropped into the folder
// that MB_SHEET_READER_QUEUE names.
#pragma once

#include <cstdio>
#include <string>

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

namespace testsupport {

// s quoted for a POSIX shell.
inline std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the reader script (a path on the Linux side) with args, each
// shell-quoted with a blank before it. True when the reader ran and
// succeeded; output gets what it printed, its errors included.
inline bool RunPythonReader(const std::string& script, const std::string& args, std::string& output) {
#if defined(_WIN32)
  const char* queue = std::getenv("MB_SHEET_READER_QUEUE");
  if (queue == nullptr) {
    output = "MB_SHEET_READER_QUEUE is not set: run the Windows tests through scripts/test-windows.sh";
    return false;
  }
  static std::atomic<int> counter{0};
  const std::filesystem::path base = std::filesystem::path(queue) /
      (std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  auto named = [&](const char* ext) { return std::filesystem::path(base).concat(ext); };
  std::ofstream(named(".tmp"), std::ios::binary) << ShellQuoted(script) << args;
  std::filesystem::rename(named(".tmp"), named(".req"));
  // The service answers within seconds; the limit only ends a run whose
  // service is gone.
  for (int waited = 0; !std::filesystem::exists(named(".done")); waited += 20) {
    if (waited > 600000) {
      output = "the reader service did not answer";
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
#else
  const std::string command = std::string(MB_PYTHON) + " " + ShellQuoted(script) + args + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  }
  return pipe && pclose(pipe) == 0;
#endif
}

}  // namespace testsupport
