// The commands exec, report and sweep.
#include <ostream>

#include "cli/Cli.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "dbaccess/InfoReport.h"
#include "cli/TerminalProgress.h"

namespace cli {
namespace {

int execCommand(CommandContext& c) {
  // exec needs exactly one argument, the SQL text, and prints what ExecSQL returns on a line of
  // its own.
  if (c.args.size() != 1) throw UsageError{"exec takes one SQL text"};
  c.out << c.connection.ExecSQL(c.args[0]) << "\n";
  return 0;
}

int reportCommand(CommandContext& c) {
  if (!c.args.empty()) throw UsageError{"report takes no arguments"};
  std::vector<std::string> lines;
  // GetInfoReport fills lines with every report item; they are printed as they are, without
  // escaping.
  dbaccess::GetInfoReport(c.connection, lines, dbaccess::kAllReportItems);
  for (const std::string& l : lines) c.out << l << "\n";
  return 0;
}

int sweepCommand(CommandContext& c) {
  if (!c.args.empty()) throw UsageError{"sweep takes no arguments"};
  // The link is a static, built on the first sweep and kept for the rest of the program, so the
  // pointer given to SetDriverLink stays valid while the sweep runs.
  static const dbaccess::SQLiteDriverLink link;
  dbaccess::DatabaseSweep sweep;
  sweep.SetDriverLink(&link);
  // The sweep is given the database path and password from the options, not the open connection.
  sweep.SetDatabase(c.databasePath);
  sweep.SetPassword(c.password.view());
  TerminalProgress progress(c.err, c.errIsTerminal, "compacting");
  // control() is null when progress is disabled, and then the sweep runs without a WorkControl.
  if (dbaccess::WorkControl* control = progress.control()) sweep.Sweep(*control);
  else sweep.Sweep();
  return 0;
}

}  // namespace

void addConnectionCommands(std::map<std::string, Command>& table) {
  table["exec"] = execCommand;
  table["report"] = reportCommand;
  table["sweep"] = sweepCommand;
}

}  // namespace cli
