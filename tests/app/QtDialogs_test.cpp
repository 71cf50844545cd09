// The program's progress window: modal, figures and elapsed time shown,
// cancel by the button or Escape reported once, then no second cancel.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/QtDialogs.h"

namespace {

// Returns the first visible top-level widget named "ProgressWindow", or nullptr when none is
// shown, so once the dialog is gone the search comes back empty, which the last check of the first
// test relies on.
QWidget* progressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ProgressWindow" && w->isVisible()) return w;
  return nullptr;
}

// Compares each label's whole text for equality, so a label holding the wanted text plus anything
// else does not count.
bool anyLabelSays(const QWidget* window, const QString& text) {
  for (const QLabel* l : window->findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

TEST(QtDialogs, ProgressWindowShowsFiguresAndReportsCancelOnce) {
  QWidget owner;
  owner.show();
  app::QtDialogs dialogs;
  int cancels = 0;
  std::unique_ptr<app::ProgressDialog> dialog;
  // The lambda captures the unique_ptr by reference and reads it only when a cancel arrives, after
  // the assignment has filled it; calling setCancelling from inside the callback is what switches
  // the window into its cancelling state.
  dialog = dialogs.progressDialog(&owner, "修改数据库密码", [&] {
    ++cancels;
    dialog->setCancelling();
  });
  QWidget* window = progressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "修改数据库密码");

  // Arguments are done, total and elapsed milliseconds: 65,000 ms shows as 1:05, and the bar's
  // value follows done.
  dialog->setProgress(250, 1000, 65'000);
  auto* bar = window->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 250);
  EXPECT_TRUE(anyLabelSays(window, "250 / 1000    已用时间 1:05"));
  // A total of zero makes the bar busy with maximum 0, and the label drops the figures, keeping
  // only the elapsed 3,000 ms as 0:03.
  dialog->setProgress(0, 0, 3'000);
  EXPECT_EQ(bar->maximum(), 0);  // indeterminate
  EXPECT_TRUE(anyLabelSays(window, "已用时间 0:03"));

  // Escape reaches the same cancel path as the button.
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(window->isVisible()) << "stays up until the work has stopped";
  EXPECT_TRUE(anyLabelSays(window, "正在取消..."));
  auto* button = window->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  // The button is found only now because the test needs it after the first cancel; a second click
  // must not call the callback again.
  button->click();
  EXPECT_EQ(cancels, 1);
  dialog->setProgress(500, 1000, 66'000);
  EXPECT_TRUE(anyLabelSays(window, "正在取消...")) << "the figures do not hide why the button is gone";
  // Destroying the dialog closes its window.
  dialog.reset();
  EXPECT_EQ(progressWindow(), nullptr);
}

TEST(QtDialogs, ProgressWindowPastTheCommitSaysItCannotBeCancelled) {
  QWidget owner;
  owner.show();
  app::QtDialogs dialogs;
  int cancels = 0;
  const std::unique_ptr<app::ProgressDialog> dialog =
      dialogs.progressDialog(&owner, "优化数据库碎片", [&] { ++cancels; });
  QWidget* window = progressWindow();
  ASSERT_NE(window, nullptr);
  // Called before setProgress, so the finishing text must survive a later progress update.
  dialog->setFinishing();
  dialog->setProgress(900, 1000, 7'000);
  EXPECT_TRUE(anyLabelSays(window, "正在完成，无法取消"));
  auto* button = window->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled());
  QTest::keyClick(window, Qt::Key_Escape);
  button->click();
  EXPECT_EQ(cancels, 0);
}

// A name typed without an extension takes the extension of the type chosen
// in the save dialog, not the default one.
TEST(QtDialogs, SaveDialogAddsTheChosenTypesExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  app::QtDialogs dialogs;
  // The default type passed below is "xls", so the "xlsx" pass shows that the chosen filter, not
  // the default, decides the extension.
  for (const QString& type : {QStringLiteral("xlsx (*.xlsx)"), QStringLiteral("xls (*.xls)")}) {
    // The zero-delay timer fires once saveFileName's modal dialog runs its event loop;
    // qobject_cast yields null unless that modal widget is a QFileDialog.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(type);
      dialog->selectFile(QDir(dir.path()).filePath(QStringLiteral("out")));
      static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its button
    });
    const std::optional<QString> chosen =
        dialogs.saveFileName(nullptr, QStringLiteral("xls (*.xls);;xlsx (*.xlsx)"), QStringLiteral("xls"),
                             QStringLiteral("导出数据"));
    ASSERT_TRUE(chosen.has_value());
    // section(' ', 0, 0) takes the filter's first word, so "xlsx (*.xlsx)" expects dir/out.xlsx.
    EXPECT_EQ(*chosen, QDir(dir.path()).filePath(QStringLiteral("out.") + type.section(u' ', 0, 0)));
  }
}

// A message box is wide enough for its title ("Confirm" over "Delete
// record?" was cut).
TEST(QtDialogs, MessageBoxLeavesRoomForItsTitle) {
  app::QtDialogs dialogs;
  int width = 0;
  int wanted = 0;
  // The box is measured while it is shown, then rejected so that messageBox returns.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    width = box->width();
    // The caption's width plus 100 pixels of room for the frame and buttons.
    wanted = box->fontMetrics().horizontalAdvance(QStringLiteral("A rather long caption to keep")) + 100;
    box->reject();
  });
  dialogs.messageBox(nullptr, QStringLiteral("A rather long caption to keep"), QStringLiteral("Delete?"),
                     app::MsgIcon::Question, app::MsgButtons::OkCancel);
  EXPECT_GE(width, wanted);
}

}  // namespace
