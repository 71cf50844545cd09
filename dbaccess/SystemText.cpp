/*
 * Bridges UTF-8 strings and the system's own text. Paths convert through char8_t. On Windows, file
 * opening, environment values and the program's path go through the wide-character calls;
 * elsewhere the UTF-8 bytes are used as they are. Environment values are read as SecretText, and
 * the plain-string reader copies out of that.
 */
#include "dbaccess/SystemText.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#include <vector>
#endif

namespace dbaccess {

std::filesystem::path PathOfUtf8(std::string_view utf8) {
  // char8_t text is UTF-8 on every platform; the path converts it to the
  // system's own form (UTF-16 on Windows, the same bytes elsewhere).
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

std::FILE* OpenFileUtf8(const std::string& utf8, const char* mode) noexcept {
#if defined(_WIN32)
  try {
    // The conversion to wide text throws on text that is not valid UTF-8, which the catch below
    // turns into a failed open.
    const std::wstring name = PathOfUtf8(utf8).wstring();
    // The mode is widened char by char, which keeps its meaning only for ASCII mode letters.
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(name.c_str(), wideMode.c_str());
  } catch (...) {
    errno = EINVAL;  // not UTF-8 text: no file can have that name
    return nullptr;
  }
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}

std::optional<std::string> EnvironmentUtf8(const std::string& name) {
  const std::optional<crypto::SecretText> value = EnvironmentSecretUtf8(name);
  if (!value) return std::nullopt;
  // The value is copied out of the SecretText into an ordinary string.
  return std::string(value->view());
}

std::optional<crypto::SecretText> EnvironmentSecretUtf8(const std::string& name) {
#if defined(_WIN32)
  // The narrow getenv would give the value in the user's code page.
  const std::wstring wideName = PathOfUtf8(name).wstring();
  const wchar_t* v = _wgetenv(wideName.c_str());
  if (v == nullptr) return std::nullopt;
  // With no buffer and -1 for a terminated input, the call returns the size in bytes including the
  // terminator. 0 means failure and 1 an empty value, and both give an empty SecretText.
  const int n = WideCharToMultiByte(CP_UTF8, 0, v, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return crypto::SecretText();
  std::vector<char> utf8(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, v, -1, utf8.data(), n, nullptr, nullptr);
  // The terminator is left out of the value, and the buffer is wiped once the value is copied.
  crypto::SecretText value(std::string_view(utf8.data(), utf8.size() - 1));
  crypto::SecureWipe(utf8.data(), utf8.size());
  return value;
#else
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return crypto::SecretText(v);
#endif
}

std::string ProgramFolderUtf8() {
#if defined(_WIN32)
  // A result equal to the buffer size means the name was cut off, so the buffer doubles and the
  // call repeats until the name fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return Utf8OfPath(std::filesystem::path(std::wstring(buffer.data(), n)).parent_path());
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  // /proc/self/exe links to the running executable on Linux. Any error reading it gives empty
  // text.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : Utf8OfPath(exe.parent_path());
#endif
}

}  // namespace dbaccess
