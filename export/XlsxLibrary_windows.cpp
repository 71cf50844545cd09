// The Windows form of XlsxLibrary.h: the library is linked, the table holds
// its functions, the compression stays the library's own.
#include <string>

#include "export/XlsxLibrary.h"

namespace exporter {

const XlsxLibrary& Xlsx(const std::string&) {
  static const XlsxLibrary table{&workbook_new_opt,     &workbook_add_worksheet, &workbook_add_format,
                                 &worksheet_write_number, &worksheet_write_string, &worksheet_write_blank,
                                 &workbook_close,       &lxw_workbook_free,      &lxw_strerror};
  return table;
}

}  // namespace exporter
