// ReplacingFile's Windows form (export/ReplacingFile.cpp is the POSIX one;
// the build takes one of the two). The temporary file is created by its
// UTF-16 name under the same naming rule ("." + the target's name + "." and
// six random letters or digits), flushed with FlushFileBuffers, and put in
// the target's place by MoveFileExW with MOVEFILE_REPLACE_EXISTING, which
// replaces the target in one step, and MOVEFILE_WRITE_THROUGH, which returns
// only once the move is on the disk (what the POSIX form gets by syncing the
// folder).
#include "export/ReplacingFile.h"

#include <windows.h>

#include <filesystem>

#include "crypto/RandomSource.h"
#include "dbaccess/SystemText.h"
#include "export/OleError.h"

namespace exporter {
namespace {

// The system's text for an error code, as UTF-8, without the final stop.
std::string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ' || w.back() == L'.'))
    w.pop_back();
  return w.empty() ? "error " + std::to_string(error) : dbaccess::Utf8OfPath(std::filesystem::path(w));
}

[[noreturn]] void fail(const std::string& what, const std::string& path, DWORD error) {
  throw OleError::raised(what + " \"" + path + "\": " + systemMessage(error));
}

std::wstring randomSuffix() {
  static const wchar_t kChars[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  crypto::RandomBytes(bytes, sizeof bytes);
  std::wstring s;
  for (unsigned char b : bytes) s += kChars[b % (sizeof kChars / sizeof kChars[0] - 1)];
  return s;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
  const std::filesystem::path t = dbaccess::PathOfUtf8(m_target);
  m_folder = t.parent_path().empty() ? std::string(".") : dbaccess::Utf8OfPath(t.parent_path());
  const std::filesystem::path folder = dbaccess::PathOfUtf8(m_folder);
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    const std::filesystem::path temp = folder / (L"." + t.filename().wstring() + L"." + randomSuffix());
    const HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      m_temp = dbaccess::Utf8OfPath(temp);
      return;
    }
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
  }
  fail("Cannot create a file in", m_folder, error);
}

ReplacingFile::~ReplacingFile() {
  if (!m_committed && !m_temp.empty()) DeleteFileW(dbaccess::PathOfUtf8(m_temp).c_str());
}

void ReplacingFile::Commit() {
  const std::filesystem::path temp = dbaccess::PathOfUtf8(m_temp);
  const HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) {
    const DWORD error = GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    fail("Cannot write", m_target, error);
  }
  CloseHandle(h);
  if (!MoveFileExW(temp.c_str(), dbaccess::PathOfUtf8(m_target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail("Cannot replace", m_target, GetLastError());
  }
  m_committed = true;
}

}  // namespace exporter
