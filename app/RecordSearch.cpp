// The record search (Button4Click, "查询"): the rows of the current table
// whose chosen column equals the typed key. The column goes into the
// statement through QuoteIdentifier and the key as one bound text
// parameter, so quotes, semicolons or SQL words in either are searched for
// literally. Errors reach the default error display; a statement the engine
// rejects leaves the grid and the status panel as they were.
#include <QComboBox>
#include <QLineEdit>

#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/NameEncoding.h"

namespace app {

void TForm1::Button4Click() {
  if (CurrentTable.isEmpty()) return;
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    // A picked field name loses its quoting; a typed one is taken as typed.
    const std::string column = ComboBox_SearchType->currentText().remove(u'"').toStdString();
    // Also when empty: an empty key finds the empty texts, not NULL.
    const std::string key = Edit_SearchKey->text().toStdString();
    openCheckedResult("SELECT * FROM " + CurrentTable.toStdString() + " WHERE " +
                          dbaccess::QuoteIdentifier(column) + " = :SearchKey",
                      {dbaccess::ParamValue{key}}, {dbaccess::ParamType::ptString});
  });
}

}  // namespace app
