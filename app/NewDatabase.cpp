// "菜单" → "新建数据库" (N15Click): a new, empty database file, chosen in a
// save dialog and opened as the open command opens a file. It has no
// password; "修改数据库密码" gives it one at once. An existing file is never
// replaced: the command refuses it and nothing changes.
#include <optional>

#include <QFileInfo>
#include <QPlainTextEdit>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/MainWindow.h"

namespace app {

void TForm1::N15Click() {
  const std::optional<QString> chosen = m_dialogs.saveFileName(this, QStringLiteral("SQLite (*.db)"),
                                                               QStringLiteral("db"), QStringLiteral("新数据库"));
  if (!chosen) return;
  if (QFileInfo::exists(*chosen)) {
    ShowMessage(m_dialogs, this, QStringLiteral("文件已存在，请另选一个文件名."));
    return;
  }
  Memo_Datainfo->clear();
  MemoSQL->clear();
  DatabasePath = *chosen;
  DatabasePassword.clear();
  forgetShownTable();
  // OpenMode=CreateUTF8: the open creates the file.
  openDatabase();
}

}  // namespace app
