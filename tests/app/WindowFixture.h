// A real TForm1, shown on the offscreen platform, answering its questions
// through ScriptedDialogs, with a fresh temporary folder for its files.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/DatabaseConnection.h"
#include "grid/ResultSet.h"
#include "grid/RegionalFormats.h"
#include "support/CLocale.h"
#include "support/RawDb.h"
#include "support/Scalar.h"
#include "support/TempDir.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace apptest {

class WindowFixture : public ::testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<app::TForm1>(dialogs);
    form->show();
  }
  void TearDown() override {
    form.reset();
    app::SetProgressDelayMs(app::kProgressDelayMs);  // a test may have set 0
    grid::ResultSet::SetIndexStepMs(grid::ResultSet::DefaultIndexStepMs);  // likewise
  }

  // Starts the window again as it starts under LANG=name ("de_DE.UTF-8"):
  // the C library's locale taken from it, as the application object does
  // before the window is made, and the regional formats of that locale in
  // place of the user's settings. The C locale is put back after the test.
  void startUnderLocale(const char* name) {
    form.reset();
    cLocale.reset();
    cLocale.emplace(name);
    ASSERT_TRUE(cLocale->ok()) << name << " is not installed (scripts/setup-deps.sh makes it)";
    form = std::make_unique<app::TForm1>(dialogs);
    form->resultSet().SetFormats(
        grid::RegionalFormats::FromLocale(QLocale(QString::fromLatin1(name).section(u'.', 0, 0))));
    form->show();
  }

  // A plain database file made by a second engine connection.
  std::string plainDb(const std::string& name, const std::string& sql) {
    const std::string path = dir.file(name);
    testsupport::RawDb(path).exec(sql);
    return path;
  }

  // An encrypted database file, made through a connection with a password.
  std::string encryptedDb(const std::string& name, const std::string& password,
                          const std::vector<std::string>& statements) {
    const std::string path = dir.file(name);
    dbaccess::DatabaseConnection conn;
    conn.SetConnectionString("DriverID=SQLite; Database=" + dbaccess::QuoteConnectionValue(path));
    conn.params().Add("Password=" + password);
    for (const std::string& sql : statements) conn.runOnce(sql);
    conn.Close();
    return path;
  }

  // Runs "打开数据库" on path, the dialogs answering as scripted before.
  void openFile(const std::string& path) {
    dialogs.answerFile(QString::fromStdString(path));
    form->N14->trigger();
  }

  static QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  // A mouse click on the row of the table list.
  void clickTable(int row) {
    QListWidget* list = form->ListBox_TableNames;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }
  // A mouse click on the table list's item named name.
  void clickTable(const QString& name) {
    const QList<QListWidgetItem*> found = form->ListBox_TableNames->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    clickTable(form->ListBox_TableNames->row(found[0]));
  }
  // A mouse click on a cell of the grid, scrolled into view first.
  void clickCell(int row, int column) {
    QTableView* grid = form->DBGrid1;
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  }
  // Puts text into the SQL editor and presses "ExecSQL".
  void execSql(const QString& text) {
    form->MemoSQL->setPlainText(text);
    form->Button8->click();
  }

  // The grid's column titles and its rows as shown.
  QStringList gridTitles() const {
    const QAbstractItemModel* model = form->DBGrid1->model();
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  std::vector<QStringList> gridRows() const {
    const QAbstractItemModel* model = form->DBGrid1->model();
    std::vector<QStringList> out;
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < model->columnCount(); ++c) row << model->index(r, c).data().toString();
      out.push_back(row);
    }
    return out;
  }
  // The grid's first column, row by row.
  QStringList gridColumn0() const {
    QStringList out;
    for (const QStringList& row : gridRows()) out << row.value(0);
    return out;
  }

  // A value read through the window's own connection (the file is opened
  // exclusively).
  std::string scalar(const std::string& sql) { return testsupport::scalarOf(form->connection().handle(), sql); }

  std::vector<DialogCall> messages() const { return dialogs.callsOf(DialogCall::Message); }
  std::vector<DialogCall> prompts() const { return dialogs.callsOf(DialogCall::Prompt); }

  testsupport::TempDir dir;
  ScriptedDialogs dialogs;
  std::optional<testsupport::ScopedCLocale> cLocale;  // declared before the window, released after it
  std::unique_ptr<app::TForm1> form;
};

}  // namespace apptest
