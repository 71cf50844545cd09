// The table browser: the table list and its refresh, a click on a table,
// the grid's popup (moves, delete the clicked row) and "删除当前所有记录".
//
// The table click runs under one guard that passes over every error; the
// refresh lets its errors reach the default error display.
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/main_window.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/InfoReport.h"

namespace app {

void TForm1::RefreshTableList() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> names;
    dbaccess::GetInfoReport(m_connection, names, dbaccess::kAllReportItems);
    listTables(names);
    fillTableList(names);
    ListBox_FieldNames->clear();
  });
}

// The hidden button is how other commands run the refresh: a click on it
// from code behaves exactly like the popup entry.
void TForm1::Button_RefreshTableNamesClick() { RefreshTableList(); }

void TForm1::N19Click() { RefreshTableList(); }

void TForm1::ListBox_TableNamesClick() {
  runCommand(ErrorStyle::Silent, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> fields;
    dbaccess::GetInfoReport(m_connection, fields, dbaccess::kAllReportItems);

    const QListWidgetItem* item = ListBox_TableNames->currentItem();
    if (!item) return;  // no item at the selected position: nothing to show
    const QString table = item->text();

    m_connection.GetFieldNames("", "", table.toStdString(), "", fields);
    QStringList names;
    names.reserve(static_cast<qsizetype>(fields.size()));
    for (const std::string& field : fields) names.append(QString::fromStdString(field));
    ListBox_FieldNames->clear();
    ListBox_FieldNames->addItems(names);
    // The search box offers the names but shows no text until the user
    // picks or types a column.
    ComboBox_SearchType->clear();
    ComboBox_SearchType->addItems(names);
    ComboBox_SearchType->setCurrentIndex(-1);
    ComboBox_SearchType->clearEditText();

    CurrentTable = table;
    Edit1->clear();
    Edit1->setText(QStringLiteral("SELECT * FROM [") + CurrentTable + u']');

    // Then, with the grid layer: the result set's statement becomes
    // "Select * from " + table, it opens and the grid shows it, and the
    // status panel reads "共" and the row count.
  });
}

// The handlers below need the result set and the grid; they are connected
// and do nothing until the grid layer is in.

void TForm1::DBGrid1CellClick() {}

void TForm1::N1Click() {}

void TForm1::N2Click() {}

void TForm1::N3Click() {}

void TForm1::N4Click() {}

void TForm1::N18Click() {}

}  // namespace app
