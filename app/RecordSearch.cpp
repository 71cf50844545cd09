// The record search (Button4Click, "查询"): the rows of the current table
// whose chosen column equals the typed key. The column goes into the
// statement through QuoteIdentifier and the key as one bound text
// parameter, so quotes, semicolons or SQL words in either are searched for
// literally. Errors reach the default error display; a statement the engine
// rejects leaves the grid and the status panel as they were.
//
// The column is checked against the table's field names first: the engine
// reads a double-quoted name that is no column as a string, and the search
// would compare the key with the column's own name, finding every row or
// none without a word.
#include <stdexcept>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>

#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/TextUtil.h"

namespace app {
namespace {

// Raises an error naming column unless it is one of the table's fields
// (compared as the engine compares column names: without regard to ASCII
// letter case, listed names without their quoting). A table the listing
// does not know has no fields listed; the statement then names the error.
void RequireSearchColumn(dbaccess::DatabaseConnection& connection, const QString& table,
                         const std::string& column) {
  if (column.empty()) throw std::runtime_error(QStringLiteral("请选择或输入要查询的列").toStdString());
  std::vector<std::string> fields;
  connection.GetFieldNames("", "", table.toStdString(), "", fields);
  if (fields.empty()) return;
  for (const std::string& field : fields)
    if (dbaccess::equalsNoCase(QString::fromStdString(field).remove(u'"').toStdString(), column))
      return;
  throw std::runtime_error(
      QStringLiteral("表 %1 中没有列 \"%2\"").arg(table, QString::fromStdString(column)).toStdString());
}

}  // namespace

void TForm1::Button4Click() {
  if (CurrentTable.isEmpty()) return;
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    dbaccess::BusyCursor busy;
    // A picked field name loses its quoting; a typed one is taken as typed.
    const std::string column = ComboBox_SearchType->currentText().remove(u'"').toStdString();
    RequireSearchColumn(m_connection, CurrentTable, column);
    // Also when empty: an empty key finds the empty texts, not NULL.
    const std::string key = Edit_SearchKey->text().toStdString();
    openCheckedResult("SELECT * FROM " + CurrentTable.toStdString() + " WHERE " +
                          dbaccess::QuoteIdentifier(column) + " = :SearchKey",
                      {dbaccess::ParamValue{key}}, {dbaccess::ParamType::ptString});
  });
}

}  // namespace app
