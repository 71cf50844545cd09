// ShowInputPrompt driven for real: the test queues its actions, which run
// inside the dialog's own modal loop once the dialog is shown.
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "app/InputPrompt.h"
#include "app/VisualStyle.h"

namespace {

// Runs ShowInputPrompt; action gets the open dialog. Whatever action does,
// a dialog still open afterwards is rejected, so that no test hangs.
bool prompt(const QString& caption, const QString& hint, QString& value, QChar mask,
            std::function<void(QDialog&)> action) {
  // The action is posted with a queued connection rather than called, because at this point no
  // dialog exists yet. It runs when the next event loop turns, which is the modal loop
  // ShowInputPrompt enters.
  QMetaObject::invokeMethod(
      qApp,
      [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
          ADD_FAILURE() << "no modal dialog";
          return;
        }
        action(*dialog);
        // Rejecting a dialog the action left open ends that modal loop. ShowInputPrompt then
        // returns instead of waiting for input that no test will give.
        if (dialog->isVisible()) dialog->reject();
      },
      Qt::QueuedConnection);
  return app::ShowInputPrompt(caption, hint, value, mask);
}

// Both lookups go by objectName and give null when no child has that name, so the tests assert on
// them before relying on them.
QLineEdit* edit(QDialog& d) { return d.findChild<QLineEdit*>("Edit"); }
QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }

TEST(InputPrompt, LayoutFollowsTheFontAscent) {
  QString value = "abc";
  prompt("数据库被加密", "请输入数据库密码", value, u'*', [](QDialog& d) {
    const int a = QFontMetrics(d.font()).ascent();
    EXPECT_EQ(d.windowTitle(), "数据库被加密");
    const QLineEdit* e = edit(d);
    ASSERT_NE(e, nullptr);
    // The field sits 8 px from the left and one pixel below the font ascent. With an ascent of 11
    // its top-left is (8, 12).
    EXPECT_EQ(e->geometry().topLeft(), QPoint(8, a + 1));
    EXPECT_EQ(e->width(), 231);
    EXPECT_EQ(e->maxLength(), 255);
    EXPECT_EQ(e->selectedText(), "abc");
    const QLabel* label = d.findChild<QLabel*>("Prompt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "请输入数据库密码");
    EXPECT_FALSE(label->wordWrap());
    // The hint label starts 4 px under the field's bottom edge. With an ascent of 11 and a field
    // 20 px high, labelTop is 11 + 1 + 20 + 4 = 36.
    const int labelTop = a + 1 + e->height() + 4;
    EXPECT_EQ(label->geometry(), QRect(8, labelTop, 240, label->height()));
    // The buttons sit 15 px under the label. With a 13 px label, 36 + 13 + 15 gives 64, and the
    // dialog height below is then 64 + 25 + 11 = 100.
    const int buttonTop = labelTop + label->height() + 15;
    const QPushButton* ok = button(d, "OK");
    const QPushButton* cancel = button(d, "Cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "确定");
    EXPECT_EQ(cancel->text(), "取消");
    EXPECT_TRUE(ok->isDefault());
    // Both buttons are 75 px wide with 4 px between them. Cancel ends at 248, 8 px inside the 256
    // px dialog width.
    EXPECT_EQ(ok->geometry(), QRect(94, buttonTop, 75, 25));
    EXPECT_EQ(cancel->geometry(), QRect(173, buttonTop, 75, 25));
    EXPECT_EQ(d.size(), QSize(256, buttonTop + 25 + a));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
  });
}

TEST(InputPrompt, EmptyHintPutsTheButtonsUnderTheField) {
  QString value;
  prompt("数据库表名重命名", "", value, u'n', [](QDialog& d) {
    // With an empty hint, no label child is created at all, not merely a hidden or empty one.
    EXPECT_EQ(d.findChild<QLabel*>(), nullptr);
    const int a = QFontMetrics(d.font()).ascent();
    // The buttons move up into the label's place, 4 px under the field.
    EXPECT_EQ(button(d, "OK")->y(), a + 1 + edit(d)->height() + 4);
  });
}

// How the dialog is closed, and what the call then returns.
struct Closing {
  const char* name;
  std::function<void(QDialog&)> action;
  bool result;
  QString valueAfter;
};

// gtest uses this to name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class InputPromptClosing : public ::testing::TestWithParam<Closing> {};

TEST_P(InputPromptClosing, OnlyOkReturnsTrue) {
  QString value = "old";
  // The same value variable is checked after the call. Only the OK paths write the field's text
  // back; every other way out leaves "old".
  EXPECT_EQ(prompt("c", "p", value, u'n', GetParam().action), GetParam().result);
  EXPECT_EQ(value, GetParam().valueAfter);
}

// The field opens with its text selected (the layout test checks "abc"), so typed keys replace
// "old" rather than append to it.
void typeNew(QDialog& d) { QTest::keyClicks(edit(d), "new"); }  // replaces the selected text

INSTANTIATE_TEST_SUITE_P(
    Ways, InputPromptClosing,
    ::testing::Values(
        Closing{"OkAfterTyping", [](QDialog& d) { typeNew(d); button(d, "OK")->click(); }, true, "new"},
        Closing{"EnterPressesOk", [](QDialog& d) { typeNew(d); QTest::keyClick(edit(d), Qt::Key_Return); },
                true, "new"},
        Closing{"OkWithEmptyField", [](QDialog& d) { edit(d)->clear(); button(d, "OK")->click(); },
                true, ""},
        Closing{"OkUnchanged", [](QDialog& d) { button(d, "OK")->click(); }, true, "old"},
        Closing{"CancelAfterTyping", [](QDialog& d) { typeNew(d); button(d, "Cancel")->click(); },
                false, "old"},
        Closing{"EscAfterTyping", [](QDialog& d) { typeNew(d); QTest::keyClick(edit(d), Qt::Key_Escape); },
                false, "old"},
        Closing{"CloseBox", [](QDialog& d) { typeNew(d); d.close(); }, false, "old"}),
    [](const ::testing::TestParamInfo<Closing>& p) { return std::string(p.param.name); });

TEST(InputPrompt, FieldRefusesTypingBeyond255Characters) {
  QString value;
  EXPECT_TRUE(prompt("c", "", value, u'n', [](QDialog& d) {
    QTest::keyClicks(edit(d), QString(300, u'x'));
    button(d, "OK")->click();
  }));
  // The field's maxLength of 255 drops the extra keys: of 300 typed 'x', 255 remain and are
  // returned.
  EXPECT_EQ(value, QString(255, u'x'));
}

TEST(InputPrompt, MaskingCharacter) {
  struct Case {
    QChar mask;
    QString shown;
  };
  // Plain, and under the program's style sheet, which must not hide the
  // chosen character.
  for (const bool styled : {false, true}) {
    // The style sheet is applied only on the second pass, so the same three cases run first under
    // the plain style.
    if (styled) app::ApplyVisualStyle(*qApp, app::VisualStyleResource());
    // 'n' shows the text as typed. Any other character is echoed once per character, so the six
    // characters of "secret" show as six masks.
    for (const Case& c : {Case{u'n', "secret"}, Case{u'*', "******"}, Case{u'#', "######"}}) {
      QString value = "secret";
      prompt("c", "", value, c.mask, [&](QDialog& d) {
        // The mask and the pass are streamed into the failure text, so it says which case and
        // which pass failed.
        EXPECT_EQ(edit(d)->displayText(), c.shown) << QString(c.mask).toStdString() << styled;
        EXPECT_EQ(edit(d)->text(), "secret");
      });
    }
  }
  // The style sheet is cleared again so that later tests in the same run lay out without it.
  qApp->setStyleSheet({});
}

TEST(InputPrompt, DialogIsGoneAfterTheCall) {
  QString value;
  // A QPointer becomes null when its QObject is destroyed, so isNull shows the dialog was deleted,
  // not just hidden.
  QPointer<QDialog> seen;
  prompt("c", "", value, u'n', [&seen](QDialog& d) { seen = &d; });
  EXPECT_TRUE(seen.isNull());
}

}  // namespace
