// The record search (Button4Click, "查询"): the rows of the current table
// whose chosen column equals the typed key. The column goes into the
// statement through QuoteIdentifier and the key as one bound text
// parameter, so quotes, semicolons or SQL words in either are searched for
// literally. Errors reach the default error display; a statement the engine
// rejects leaves the grid and the status panel as they were.
//
// The key is read as the cell editor reads typed text into that column
// (its kind, the regional formats: "0,5" under a comma locale is the number
// 0.5), when the grid shows the column; a key that does not convert, an
// empty key and a column of a text kind are searched for as text.
//
// The column is checked against the table's field names first: the engine
// reads a double-quoted name that is no column as a string, and the search
// would compare the key with the column's own name, finding every row or
// none without a word.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>

#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/DalError.h"
#include "dbaccess/TextUtil.h"
#include "grid/FieldText.h"
#include "grid/ValueConversion.h"

namespace app {
namespace {

// Raises an error naming column unless it is one of the table's fields
// (compared as the engine compares column names: without regard to ASCII
// letter case, listed names without their quoting). A table the listing
// does not know has no fields listed; the statement then names the error.
void RequireSearchColumn(dbaccess::DatabaseConnection& connection, const QString& table, const std::string& tableSql,
                         const std::string& column) {
  if (column.empty()) throw std::runtime_error(QStringLiteral("请选择或输入要查询的列").toStdString());
  std::vector<std::string> fields;
  connection.GetFieldNames("", "", tableSql, "", fields);
  if (fields.empty()) return;
  for (const std::string& field : fields)
    if (dbaccess::equalsNoCase(QString::fromStdString(field).remove(u'"').toStdString(), column))
      return;
  throw std::runtime_error(
      QStringLiteral("表 %1 中没有列 \"%2\"").arg(table, QString::fromStdString(column)).toStdString());
}

// The key as a value of the column's kind, where the result set shows the
// column and the key converts; otherwise value and type stay the text's.
void SearchKeyOfColumn(const grid::ResultSet& shown, const std::string& column, const std::string& key,
                       dbaccess::ParamValue& value, dbaccess::ParamType& type) {
  if (key.empty() || !shown.Active()) return;
  const std::optional<grid::Field> field = shown.FindField(column);
  if (!field) return;
  const grid::ColumnInfo& info = field->Info();
  if (grid::IsTextKind(info.kind) || !grid::IsEditableKind(info.kind)) return;
  try {
    const grid::FieldValue typed = grid::ValueFromText(key, info, shown.Formats(), grid::kConvertErrorKind);
    if (grid::IsNull(typed)) return;
    value = grid::StatementValue(typed, info.kind);
    type = grid::StatementParamType(info.kind);
  } catch (const dbaccess::DalError&) {
    // Not a value of the kind: searched for as text, finding what it finds.
  }
}

}  // namespace

void TForm1::Button4Click() {
  if (CurrentTable.isEmpty()) return;
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    dbaccess::BusyCursor busy;
    // A picked field name loses its quoting; a typed one is taken as typed.
    const std::string column = ComboBox_SearchType->currentText().remove(u'"').toStdString();
    RequireSearchColumn(m_connection, CurrentTable, CurrentTableSql, column);
    // Also when empty: an empty key finds the empty texts, not NULL.
    const std::string key = Edit_SearchKey->text().toStdString();
    dbaccess::ParamValue value{key};
    dbaccess::ParamType type = dbaccess::ParamType::ptString;
    SearchKeyOfColumn(m_resultSet, column, key, value, type);
    openCheckedResult("SELECT * FROM " + CurrentTableSql + " WHERE " +
                          dbaccess::QuoteIdentifier(column) + " = :SearchKey",
                      {value}, {type});
  });
}

}  // namespace app
