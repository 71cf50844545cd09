// Runs a test under another C library locale, as the window does once its
// application object has taken the locale from the environment. The comma
// locale de_DE.UTF-8 is made by scripts/setup-deps.sh; Windows has its own
// names for the same locales (this is the tests' platform seam for the
// user's locale).
#pragma once

#include <clocale>
#include <string>

namespace testsupport {

#if defined(_WIN32)
inline constexpr const char* kPlainLocale = "C";
inline constexpr const char* kCommaLocale = "German_Germany.1252";
#else
inline constexpr const char* kPlainLocale = "C.UTF-8";
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
#endif

class ScopedCLocale {
public:
  explicit ScopedCLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedCLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

  // Whether the locale exists on this machine.
  bool ok() const noexcept { return m_ok; }

private:
  std::string m_previous;
  bool m_ok = false;
};

}  // namespace testsupport
