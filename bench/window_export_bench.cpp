// Export from the window beside the command line, over the same rows in the
// same run: the real window (offscreen) opens the file, shows the table
// ("Select * from t", as a click in the table list does) and runs
// "导出当前数据" into an .xlsx file; marrowbase-cli exports "Select * from t"
// of the same file into another. Seconds each and their ratio (the goal:
// the window within 1.2 times the command line's time).
// Usage: window_export_bench [ROWS [FIELDS [FOLDER]]]
//        (default 100000 rows of 5 fields in /tmp; the files are removed)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QListWidget>

#include "app/Dialogs.h"
#include "bench/BenchDialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "dbaccess/DatabaseConnection.h"

using Clock = std::chrono::steady_clock;

namespace {

std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const long rows = argc > 1 ? std::stol(argv[1]) : 100000;
  const int fields = argc > 2 ? std::stoi(argv[2]) : 5;
  const std::string folder = argc > 3 ? argv[3] : "/tmp";
  const std::string db = folder + "/mb-window-export.db";
  const std::string byWindow = folder + "/mb-window-export-window.xlsx";
  const std::string byCli = folder + "/mb-window-export-cli.xlsx";
  for (const std::string& f : {db, byWindow, byCli}) std::filesystem::remove(f);

  {
    dbaccess::DatabaseConnection c;
    c.params().Add("DriverID=SQLite");
    c.params().Add("Database=" + db);
    std::string columns = "id INTEGER PRIMARY KEY";
    std::string values = "i";
    for (int f = 1; f < fields; ++f) {
      columns += ", f" + std::to_string(f) + (f % 2 ? " REAL" : " VARCHAR(20)");
      values += f % 2 ? ", i * 1.25" : ", 'text ' || i";
    }
    c.ExecSQL("CREATE TABLE t(" + columns + ")");
    c.ExecSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
              ") INSERT INTO t SELECT " + values + " FROM n");
  }

  int qargc = 1;
  QApplication application(qargc, argv);
  BenchDialogs dialogs;
  dialogs.openPath = QString::fromStdString(db);
  dialogs.savePath = QString::fromStdString(byWindow);
  app::TForm1 form(dialogs);
  form.show();
  form.N14->trigger();
  form.ListBox_TableNames->setCurrentRow(0);
  form.ListBox_TableNamesClick();
  QApplication::processEvents();

  auto start = Clock::now();
  form.Execel1->trigger();
  const double window = since(start);

  start = Clock::now();
  const std::string command = shellQuoted(MB_CLI) + " " + shellQuoted(db) + " export 'Select * from t' " +
                              shellQuoted(byCli) + " > /dev/null";
  const int rc = std::system(command.c_str());
  const double cli = since(start);

  std::printf("%ld rows x %d fields into .xlsx\n", rows, fields);
  std::printf("  window  %8.2f s  (%s, %ju bytes)\n", window, form.statusText().toStdString().c_str(),
              static_cast<std::uintmax_t>(std::filesystem::exists(byWindow) ? std::filesystem::file_size(byWindow) : 0));
  std::printf("  cli     %8.2f s  (exit %d, %ju bytes)\n", cli, rc,
              static_cast<std::uintmax_t>(std::filesystem::exists(byCli) ? std::filesystem::file_size(byCli) : 0));
  std::printf("  window / cli = %.2f\n", window / cli);
  for (const std::string& f : {db, byWindow, byCli}) std::filesystem::remove(f);
  return rc == 0 ? 0 : 1;
}
