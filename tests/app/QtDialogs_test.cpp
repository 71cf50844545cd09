// The program's progress window: modal, figures and elapsed time shown,
// cancel by the button or Escape reported once, then no second cancel.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/QtDialogs.h"

namespace {

QWidget* progressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ProgressWindow" && w->isVisible()) return w;
  return nullptr;
}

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
  dialog = dialogs.progressDialog(&owner, "修改数据库密码", [&] {
    ++cancels;
    dialog->setCancelling();
  });
  QWidget* window = progressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "修改数据库密码");

  dialog->setProgress(250, 1000, 65'000);
  auto* bar = window->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 250);
  EXPECT_TRUE(anyLabelSays(window, "250 / 1000    已用时间 1:05"));
  dialog->setProgress(0, 0, 3'000);
  EXPECT_EQ(bar->maximum(), 0);  // indeterminate
  EXPECT_TRUE(anyLabelSays(window, "已用时间 0:03"));

  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(window->isVisible()) << "stays up until the work has stopped";
  EXPECT_TRUE(anyLabelSays(window, "正在取消..."));
  auto* button = window->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(cancels, 1);
  dialog.reset();
  EXPECT_EQ(progressWindow(), nullptr);
}

}  // namespace
