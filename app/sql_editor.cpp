// The SQL editor: the templates of the menu "SQL编辑器", "↓" and the double
// click in Edit1, which put a text into MemoSQL, and "ExecSQL".
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/main_window.h"

namespace app {

void TForm1::setSqlText(const QString& text) {
  MemoSQL->clear();
  MemoSQL->setPlainText(text);
}

void TForm1::N21Click() { setSqlText(QStringLiteral("select * from [表]")); }

void TForm1::N22Click() {
  setSqlText(QStringLiteral("Select * from [表] where [字段] like '%关键字%'"));
}

void TForm1::N23Click() { setSqlText(QStringLiteral("delete from [表] where [编号]=")); }

// Two blanks after "KEY" and after "NAME", as the template has always had.
void TForm1::N25Click() {
  setSqlText(QStringLiteral(
      "CREATE TABLE COMPANY(ID INT PRIMARY KEY  NOT NULL,AGE INT NOT NULL,NAME  TEXT NOT NULL)"));
}

void TForm1::Button9Click() { setSqlText(Edit1->text()); }

void TForm1::Edit1DblClick() { setSqlText(Edit1->text()); }

// Runs the text of MemoSQL; needs the result set, connected and doing
// nothing until the grid layer is in.
void TForm1::Button8Click() {}

}  // namespace app
