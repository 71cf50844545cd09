// The Windows form: the thread's locale made its own
// (_configthreadlocale), its numeric category set to "C", both put back
// afterwards; other threads and the process's locale are untouched.
#include "export/CNumericLocale.h"

#include <clocale>
#include <locale.h>

namespace exporter {

CNumericLocale::CNumericLocale() {
  m_previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  m_previousNumeric = current ? current : "C";
  std::setlocale(LC_NUMERIC, "C");
}

CNumericLocale::~CNumericLocale() {
  std::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
  _configthreadlocale(m_previousMode);
}

}  // namespace exporter
