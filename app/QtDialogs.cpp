#include "app/QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/InputPrompt.h"

namespace app {

MsgResult QtDialogs::messageBox(QWidget* owner, const QString& caption, const QString& text,
                                MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(owner);
  box.setWindowTitle(caption);
  // The commands build their texts with CR LF; a Qt label shows a bare CR
  // as a glyph of its own.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  box.setTextFormat(Qt::PlainText);
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  if (buttons == MsgButtons::OkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setDefaultButton(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) cancel->setText(QStringLiteral("取消"));
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Ok) ? MsgResult::Ok : MsgResult::Cancel;
}

std::optional<QString> QtDialogs::openFileName(QWidget* owner) {
  const QString file = QFileDialog::getOpenFileName(owner, QStringLiteral("打开数据库"));
  if (file.isEmpty()) return std::nullopt;
  return QFileInfo(file).absoluteFilePath();
}

std::optional<QString> QtDialogs::saveFileName(QWidget* owner, const QString& filter,
                                               const QString& defaultSuffix,
                                               const QString& initialName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.selectFile(initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

bool QtDialogs::inputPrompt(const QString& caption, const QString& prompt, QString& value,
                            QChar mask) {
  return ShowInputPrompt(caption, prompt, value, mask);
}

void QtDialogs::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace app
