// ReplacingFile's Windows form (export/ReplacingFile.cpp is the POSIX one;
// the build takes one of the two). The temporary file is created by its
// UTF-16 name under the same naming rule ("." + the target's name + "." and
// six random letters or digits), flushed with FlushFileBuffers, and put in
// the target's place by MoveFileExW with MOVEFILE_REPLACE_EXISTING, which
// replaces the target in one step, and MOVEFILE_WRITE_THROUGH, which returns
// only once the move is on the disk (what the POSIX form gets by syncing the
// folder). The temporary file stays open, shared for reading and writing
// but not for deletion, as long as the object lives: another export's
// clean-up cannot delete it, while the files of an export that was killed
// (whose handles died with it) can be.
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

// Whether name is a temporary file of target's: "." + target + "." and six
// letters or digits.
bool isTempOf(const std::wstring& name, const std::wstring& target) {
  const std::wstring prefix = L"." + target + L".";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const wchar_t c = name[i];
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) return false;
  }
  return true;
}

// Deletes the temporary files of earlier exports to target that no process
// holds open; a running export's file refuses deletion. Errors are passed
// over: a file that cannot be deleted stays, as it would have.
void removeStaleTemps(const std::filesystem::path& folder, const std::wstring& target) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (isTempOf(it->path().filename().wstring(), target) && it->is_regular_file(ec))
      DeleteFileW(it->path().c_str());
  }
}

// Opens the temporary file to hold it: shared for reading and writing, not
// for deletion.
HANDLE holdOpen(const std::filesystem::path& temp, DWORD disposition) {
  return CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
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
  removeStaleTemps(folder, t.filename().wstring());
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    const std::filesystem::path temp = folder / (L"." + t.filename().wstring() + L"." + randomSuffix());
    const HANDLE h = holdOpen(temp, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) {
      m_held = reinterpret_cast<std::intptr_t>(h);
      m_temp = dbaccess::Utf8OfPath(temp);
      return;
    }
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
  }
  fail("Cannot create a file in", m_folder, error);
}

namespace {

void release(std::intptr_t& held) {
  if (held != -1) CloseHandle(reinterpret_cast<HANDLE>(held));
  held = -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  release(m_held);
  if (!m_committed && !m_temp.empty()) DeleteFileW(dbaccess::PathOfUtf8(m_temp).c_str());
}

void ReplacingFile::WriteUnshared(const std::function<void(const std::string&)>& write) {
  // A writer that opens the file with no sharing at all fails while any
  // other handle is open on it, the hold included.
  release(m_held);
  write(m_temp);
  const HANDLE h = holdOpen(dbaccess::PathOfUtf8(m_temp), OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) fail("Cannot write", m_target, GetLastError());
  m_held = reinterpret_cast<std::intptr_t>(h);
}

void ReplacingFile::Commit() {
  release(m_held);  // the move needs a file that allows deletion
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
