// The few calls the tests make that differ between Linux and Windows, side
// by side: this is the tests' platform seam for the engine's file system,
// the environment and the C library's heap (the locale names are in CLocale.h, killed children in
// KilledChild.h).
#pragma once

#include <cstddef>
#include <cstdlib>

#include <malloc.h>  // _msize on Windows, malloc_usable_size on Linux

namespace testsupport {

// The operating system's name as the connection report gives it.
#if defined(_WIN32)
inline constexpr const char* kPlatformName = "Windows";
#else
inline constexpr const char* kPlatformName = "Linux";
#endif

// The engine's own file system for the platform, which the codec's shim
// passes its I/O to.
#if defined(_WIN32)
inline constexpr const char* kPlatformVfs = "win32";
#else
inline constexpr const char* kPlatformVfs = "unix";
#endif

// Sets the environment variable name to value (UTF-8).
inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

// Removes the environment variable name.
inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");  // an empty value removes the variable there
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
