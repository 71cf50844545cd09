// The POSIX form: a C locale of the thread's own (uselocale), the process's
// locale untouched. If the C locale cannot be made, the thread keeps its
// locale.
#include "export/CNumericLocale.h"

#include <locale.h>

namespace exporter {

CNumericLocale::CNumericLocale() {
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return;
  m_locale = c;
  m_previous = uselocale(c);
}

CNumericLocale::~CNumericLocale() {
  if (!m_locale) return;
  uselocale(static_cast<locale_t>(m_previous));
  freelocale(static_cast<locale_t>(m_locale));
}

}  // namespace exporter
