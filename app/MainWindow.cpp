// TForm1: creation, the window-wide state, the status panel, the busy
// cursor and the one place where a command's error is dealt with.
#include "app/MainWindow.h"
#include "grid/ResultSetModel.h"

#include <clocale>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTableView>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "dbaccess/BusyCursor.h"

namespace app {
namespace {

// The smallest client area: small enough for a small screen, large enough
// that every control of the top strips, "ExecSQL" included, stays in view.
constexpr int kMinClientWidth = 600;
constexpr int kMinClientHeight = 400;

}  // namespace

TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), m_dialogs(dialogs) {
  // The application object took the C library's locale from the
  // environment. Its numeric part stays "C" for every library the window
  // calls (the .xlsx writer prints numbers through the C library): the
  // window's regional texts come from QLocale, never from the C library.
  std::setlocale(LC_NUMERIC, "C");
  setObjectName(QStringLiteral("Form1"));
  buildLayout();
  setUpGrid();
  buildMenus();
  buildPopupMenus();
  buildShortcuts();
  setUpCellValues();
  setUpSortFilter();
  // The client area does not count the menu bar; a QMainWindow does.
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  setMinimumSize(kMinClientWidth, kMinClientHeight + MainMenu1->sizeHint().height());

  m_sweep.SetDriverLink(&m_driverLink);

  // The database layer marks its blocking calls; the window turns the mark
  // into the busy mouse pointer.
  dbaccess::BusyCursor::SetHook([](bool busy) {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  });

  m_resultSet.SetLongWorkRunner(
      [this](const std::function<bool()>& step, const std::function<std::int64_t()>& counted) {
        return buildPositionIndex(step, counted);
      });

  FormCreate();
}

TForm1::~TForm1() {
  dbaccess::BusyCursor::SetHook({});
  // The result set goes before the model: the model's last reset must not
  // reach handlers of members already gone (the view of SortFilter.cpp).
  disconnect(DataSource1, &QAbstractItemModel::modelReset, this, &TForm1::followShownStatement);
}

void TForm1::FormCreate() {
  ProductName = QStringLiteral("Tabloris");
  ProductTitle = QStringLiteral("Marrowbase");
  setWindowTitle(ProductTitle + Edit_SoftVer->text());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layOutSqlBox();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_shownOnce) return;
  m_shownOnce = true;
  // Centred on the screen when first shown.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect frame = frameGeometry();
  const QRect area = screen->availableGeometry();
  move(pos() + QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(), area).topLeft() -
       frame.topLeft());
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::LocaleChange) return;
  m_resultSet.SetFormats(grid::RegionalFormats::FromSystem());
  DBGrid1->viewport()->update();
}

QString TForm1::statusText() const { return StatusPanel->text(); }

void TForm1::setStatusText(const QString& text) { StatusPanel->setText(text); }

void TForm1::forgetCancelledStatus() {
  if (StatusPanel->text() == kCancelledStatus) StatusPanel->clear();
}

void TForm1::handleError(ErrorStyle style, std::exception_ptr error) {
  switch (style) {
    case ErrorStyle::ExceptionBox: ShowExceptionBox(m_dialogs, this, error); break;
    case ErrorStyle::Silent: break;
    case ErrorStyle::DefaultDisplay: ShowDefaultError(m_dialogs, this, error); break;
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) Edit1DblClick();
  if (watched == DBGrid1 && gridKeyEvent(event)) return true;
  if (watched == DBGrid1->viewport() && gridViewportEvent(event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::listTables(std::vector<std::string>& list, std::vector<std::string>* sqlNames) {
  m_connection.GetTableNames("", "", "", list, dbaccess::osMy,
                             dbaccess::tkSynonym | dbaccess::tkTable | dbaccess::tkView, true, sqlNames);
}

void TForm1::fillTableList(const std::vector<std::string>& names, const std::vector<std::string>& sqlNames) {
  ListBox_TableNames->clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(names[i]), ListBox_TableNames);
    item->setData(Qt::UserRole, QString::fromStdString(i < sqlNames.size() ? sqlNames[i] : names[i]));
  }
}

void TForm1::N12Click() { close(); }

}  // namespace app
