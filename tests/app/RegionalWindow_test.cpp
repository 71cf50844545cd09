// The window under the user's regional settings: each test starts the real
// window under a locale (as it starts under LANG=...) and checks what
// reaches the file when dates and numbers are typed the way the window
// shows them.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "WindowFixture.h"

namespace {

class RegionalWindow : public apptest::WindowFixture {
protected:
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(keyTarget(), k, mods); }
  void type(const QString& text) {
    for (QChar c : text) QTest::keyClick(keyTarget(), c.toLatin1());
  }
  QWidget* keyTarget() const {
    if (QLineEdit* editor = form->DBGrid1->cellEditor()) return editor;
    return form->DBGrid1;
  }
  QString editorText() const {
    QLineEdit* editor = form->DBGrid1->cellEditor();
    return editor ? editor->text() : QStringLiteral("<closed>");
  }
};

// The locales the dates are edited under, with the short date text of
// 4 March 2021 as a user types it there (two-digit years where the locale
// writes them so).
struct DateLocale {
  const char* name;
  QString typedDate;
};

TEST_F(RegionalWindow, DatesKeepTheirCenturyWhenEditedAndTypedUnderEveryLocale) {
  const DateLocale cases[] = {
      {"de_DE.UTF-8", "04.03.21"},
      {"en_US.UTF-8", "3/4/21"},
      {"zh_CN.UTF-8", "2021/3/4"},
  };
  for (const DateLocale& c : cases) {
    SCOPED_TRACE(c.name);
    startUnderLocale(c.name);
    QApplication::setActiveWindow(form.get());
    const std::string path = plainDb(std::string("dates-") + c.name + ".db",
                                     "CREATE TABLE d(id INTEGER PRIMARY KEY, day DATE);"
                                     "INSERT INTO d VALUES(1, '2015-12-01'), (2, NULL);");
    openFile(path);
    clickTable("d");

    // F2 on 1 December 2015; the editor's text changed in its day only.
    clickCell(0, 1);
    key(Qt::Key_F2);
    const QString started = editorText();
    EXPECT_TRUE(started.contains(QStringLiteral("2015"))) << started.toStdString();
    QString changed = started;
    // de: "01.12.2015", en: "12/1/2015", zh: "2015/12/1".
    if (changed.startsWith(QStringLiteral("01."))) changed.replace(0, 2, QStringLiteral("02"));
    else if (changed.endsWith(QStringLiteral("/1"))) changed.replace(changed.size() - 1, 1, QStringLiteral("2"));
    else changed.replace(QStringLiteral("12/1/"), QStringLiteral("12/2/"));
    ASSERT_NE(changed, started);
    form->DBGrid1->cellEditor()->selectAll();
    type(changed);
    key(Qt::Key_Return);
    key(Qt::Key_Down);  // onto the empty date: the first row is posted

    // A date typed into the empty cell, in the short form.
    key(Qt::Key_F2);
    type(c.typedDate);
    key(Qt::Key_Return);
    key(Qt::Key_Up);

    EXPECT_EQ(scalar("SELECT day FROM d WHERE id = 1"), "2015-12-02");
    EXPECT_EQ(scalar("SELECT day FROM d WHERE id = 2"), "2021-03-04");
  }
}

// Under de_DE a number is searched for as the cell editor reads it: "0,5"
// is 0.5 in a REAL column, and "2" is 2 in an INTEGER column.
TEST_F(RegionalWindow, SearchKeysAreReadByTheColumnsKindWithTheRegionalFormat) {
  startUnderLocale(testsupport::kCommaLocale);
  openFile(plainDb("s.db", "CREATE TABLE r(id INTEGER PRIMARY KEY, v REAL, t TEXT);"
                           "INSERT INTO r VALUES(1, 0.5, '0,5'), (2, 1.5, 'x'), (3, 0.5, NULL);"));
  clickTable("r");
  struct Case {
    const char* column;
    const char* key;
    QStringList ids;
  } cases[] = {{"v", "0,5", {"1", "3"}}, {"id", "2", {"2"}}, {"t", "0,5", {"1"}}, {"v", "abc", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.key);
    form->ComboBox_SearchType->setEditText(QString::fromLatin1(c.column));
    form->Edit_SearchKey->setText(QString::fromLatin1(c.key));
    form->Button4->click();
    EXPECT_TRUE(messages().empty()) << messages()[0].text.toStdString();
    EXPECT_EQ(gridColumn0(), c.ids);
    EXPECT_EQ(form->statusText(), QStringLiteral("共%1").arg(c.ids.size()));
  }
}

}  // namespace
