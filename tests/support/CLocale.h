// Runs a test under another C library locale, as the window does once its
// application object has taken the locale from the environment. The comma
// locale de_DE.UTF-8 is made by scripts/setup-deps.sh.
#pragma once

#include <clocale>
#include <string>

namespace testsupport {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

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
