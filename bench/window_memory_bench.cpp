// The whole program's memory with the window over a large table: the real
// window (offscreen) opens FILE, clicks TABLE (which counts its rows and
// builds the position index), and then goes where a user goes: Ctrl+End,
// the thumb dragged to the middle, ten pages down, Ctrl+Home, the thumb to
// the end. After each step: its time, the rows the grid spans, the view's
// own rows (the model's window) and the process's resident memory now and
// at its peak (VmRSS, VmHWM of /proc/self/status). Optionally a statement
// run in the SQL box (ExecSQL) instead of the table click.
// Usage: window_memory_bench FILE [TABLE [SQL]]
//        (the resultset_bench files serve: resultset_bench-100000000.db t)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/Dialogs.h"
#include "bench/BenchDialogs.h"
#include "app/MainWindow.h"
#include "grid/ResultSetModel.h"

using Clock = std::chrono::steady_clock;

namespace {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
  return -1;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, mods);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, k, mods);
  QApplication::sendEvent(to, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_memory_bench FILE [TABLE [SQL]]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString table = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("t");
  const QString sql = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
  int qargc = 1;
  QApplication application(qargc, argv);
  BenchDialogs dialogs;
  dialogs.openPath = QString::fromUtf8(argv[1]);
  app::TForm1 form(dialogs);
  form.resize(809, 488);
  form.show();
  QApplication::processEvents();
  std::printf("%-28s %9s %12s %9s %9s %9s  %s\n", "step", "s", "rows", "view rows", "RSS MB", "peak MB",
              "current row");
  auto report = [&](const char* step, Clock::time_point start) {
    const double seconds = since(start);
    QApplication::processEvents();
    std::printf("%-28s %9.2f %12d %9d %9.1f %9.1f  %d\n", step, seconds, form.DataSource1->totalRows(),
                form.DBGrid1->verticalHeader()->count(), statusMB("VmRSS"), statusMB("VmHWM"),
                form.resultSet().RecNo());
    std::fflush(stdout);
  };
  auto start = Clock::now();
  form.N14->trigger();
  report("open the file", start);

  start = Clock::now();
  if (sql.isEmpty()) {
    const auto found = form.ListBox_TableNames->findItems(table, Qt::MatchExactly);
    if (found.isEmpty()) {
      std::fprintf(stderr, "no table %s\n", argv[2]);
      return 1;
    }
    form.ListBox_TableNames->setCurrentItem(found[0]);
    form.ListBox_TableNamesClick();
    report("table click (count, index)", start);
  } else {
    form.MemoSQL->setPlainText(sql);
    form.Button8->click();
    report("ExecSQL (count)", start);
  }
  std::printf("status: %s\n", form.statusText().toStdString().c_str());
  app::DataGrid* grid = form.DBGrid1;
  grid->setFocus();

  start = Clock::now();
  key(grid, Qt::Key_End, Qt::ControlModifier);
  report("Ctrl+End", start);

  start = Clock::now();
  QScrollBar* bar = grid->verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum() / 2);
  bar->setSliderDown(false);
  report("thumb to the middle", start);

  start = Clock::now();
  grid->setCurrentIndex(grid->model()->index(grid->rowAt(0), 0));
  for (int i = 0; i < 10; ++i) key(grid, Qt::Key_PageDown);
  report("10 x PgDn", start);

  start = Clock::now();
  key(grid, Qt::Key_Home, Qt::ControlModifier);
  report("Ctrl+Home", start);

  start = Clock::now();
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->setSliderDown(false);
  report("thumb to the end", start);
  std::printf("last row shown: %d, its first cell: %s\n", grid->lastShownRow() + 1,
              form.DataSource1->index(form.DataSource1->modelRow(grid->lastShownRow()), 0)
                  .data()
                  .toString()
                  .toStdString()
                  .c_str());
  return 0;
}
