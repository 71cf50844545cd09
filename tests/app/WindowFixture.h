// A real TForm1, shown on the offscreen platform, answering its questions
// through ScriptedDialogs, with a fresh temporary folder for its files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QListWidget>
#include <QStringList>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "app/main_window.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/DatabaseConnection.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

namespace apptest {

class WindowFixture : public ::testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<app::TForm1>(dialogs);
    form->show();
  }
  void TearDown() override { form.reset(); }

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

  std::vector<DialogCall> messages() const { return dialogs.callsOf(DialogCall::Message); }
  std::vector<DialogCall> prompts() const { return dialogs.callsOf(DialogCall::Prompt); }

  testsupport::TempDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<app::TForm1> form;
};

}  // namespace apptest
