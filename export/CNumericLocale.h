// While alive, the C library writes and reads numbers on the calling thread
// as the C locale does ("1.5", never "1,5"). The window runs under the
// user's locale, which the application object takes from the environment;
// libraries that format numbers with the C library's printf (the .xlsx
// writer's library writes every number cell so) need the C locale to write
// a file format. How the thread's locale is switched is a platform seam:
// one file per platform.
#pragma once

#include <string>

namespace exporter {

class CNumericLocale {
public:
  CNumericLocale();
  ~CNumericLocale();
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
  void* m_locale = nullptr;      // the C locale this object made, or null (POSIX)
  void* m_previous = nullptr;    // the thread's locale before (POSIX)
  std::string m_previousNumeric;  // the numeric category before (Windows)
  int m_previousMode = 0;        // the thread's locale mode before (Windows)
};

}  // namespace exporter
