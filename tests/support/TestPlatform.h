// The few calls the tests make that differ between Linux and Windows, side
// by side: this is the tests' platform seam for the engine's file system,
// the environment and the C library's heap (the locale names are in CLocale.h, killed children in
// KilledChild.h).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <malloc.h>  // _msize on Windows, malloc_usable_size on Linux

namespace testsupport {

// The operating system's name as the connection report gives it.
#if defined(_WIN32)
inline constexpr const char* kPlatformName = "Windows";
#else
inline constexpr const char* kPlatformName = "Linux";
#endif

// Whether a variable of the environment can be set to the empty text: the
// C library of Windows removes a variable set to "".
#if defined(_WIN32)
inline constexpr bool kEnvironmentHoldsEmptyValues = false;
#else
inline constexpr bool kEnvironmentHoldsEmptyValues = true;
#endif

// The engine's own file system for the platform, which the codec's shim
// passes its I/O to.
#if defined(_WIN32)
inline constexpr const char* kPlatformVfs = "win32";
#else
inline constexpr const char* kPlatformVfs = "unix";
#endif

// A UTF-8 file name as a path, and a path as UTF-8, the same on every
// platform (a std::string would be read in the code page on Windows).
inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// Whether a file can have this name here: Windows refuses the characters
// <>:"/\|?* in a name and drops blanks and dots at its end.
inline bool FileNameFitsPlatform(std::string_view name) {
#if defined(_WIN32)
  return !name.empty() && name.find_first_of("<>:\"/\\|?*") == std::string_view::npos && name.back() != ' ' &&
         name.back() != '.';
#else
  return !name.empty() && name.find('/') == std::string_view::npos;
#endif
}

// Sets the environment variable name to value (UTF-8). Windows keeps the
// environment in UTF-16, as a user's settings put it there.
inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _wputenv_s(Utf8Path(name).wstring().c_str(), Utf8Path(value).wstring().c_str());
#else
  ::setenv(name, value, 1);
#endif
}

// Removes the environment variable name.
inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
  _wputenv_s(Utf8Path(name).wstring().c_str(), L"");  // an empty value removes the variable there
#else
  ::unsetenv(name);
#endif
}

// The usable size of a block from std::malloc.
inline std::size_t UsableSize(void* p) {
#if defined(_WIN32)
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}

}  // namespace testsupport
