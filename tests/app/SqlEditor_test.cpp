// The SQL editor's templates, "↓" and the double click in Edit1.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"

namespace {

using SqlEditor = apptest::WindowFixture;

TEST_F(SqlEditor, TemplatesReplaceTheText) {
  const std::vector<std::pair<QAction* app::TForm1::*, QString>> templates{
      {&app::TForm1::N21, "select * from [表]"},
      {&app::TForm1::N22, "Select * from [表] where [字段] like '%关键字%'"},
      {&app::TForm1::N23, "delete from [表] where [编号]="},
      {&app::TForm1::N25,
       "CREATE TABLE COMPANY(ID INT PRIMARY KEY  NOT NULL,AGE INT NOT NULL,NAME  TEXT NOT NULL)"},
  };
  for (const auto& [entry, text] : templates) {
    form->MemoSQL->setPlainText("line one\nline two");
    (form.get()->*entry)->trigger();
    EXPECT_EQ(form->MemoSQL->toPlainText(), text);
    EXPECT_EQ(form->MemoSQL->blockCount(), 1);
  }
}

TEST_F(SqlEditor, ArrowAndDoubleClickCopyEdit1) {
  form->Edit1->setText("SELECT * FROM [people]");
  form->MemoSQL->setPlainText("something else");
  QTest::mouseClick(form->Button9, Qt::LeftButton);
  EXPECT_EQ(form->MemoSQL->toPlainText(), "SELECT * FROM [people]");

  form->Edit1->setText("select 2");
  QTest::mouseDClick(form->Edit1, Qt::LeftButton);
  EXPECT_EQ(form->MemoSQL->toPlainText(), "select 2");

  form->Edit1->clear();
  form->Button9->click();
  EXPECT_EQ(form->MemoSQL->toPlainText(), "");
}

}  // namespace
