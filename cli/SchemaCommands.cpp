// The commands open, tables and fields.
#include <ostream>
#include <sstream>

#include "cli/Cli.h"
#include "cli/TerminalProgress.h"
#include "dbaccess/DatabaseConnection.h"

namespace cli {
namespace {

dbaccess::ObjectScopes parseScope(const std::string& s) {
  if (s == "my") return dbaccess::osMy;
  if (s == "system") return dbaccess::osSystem;
  if (s == "all") return dbaccess::osMy | dbaccess::osOther | dbaccess::osSystem;
  if (s == "none") return 0;
  throw UsageError{"unknown scope " + s};
}

dbaccess::TableKinds parseKinds(const std::string& list) {
  dbaccess::TableKinds kinds = 0;
  std::stringstream ss(list);
  std::string k;
  while (std::getline(ss, k, ',')) {
    if (k == "synonym") kinds |= dbaccess::tkSynonym;
    else if (k == "table") kinds |= dbaccess::tkTable;
    else if (k == "view") kinds |= dbaccess::tkView;
    else if (k == "temptable") kinds |= dbaccess::tkTempTable;
    else if (k == "localtable") kinds |= dbaccess::tkLocalTable;
    else if (!k.empty()) throw UsageError{"unknown kind " + k};
  }
  return kinds;
}

void printLines(std::ostream& out, const std::vector<std::string>& lines) {
  for (const auto& l : lines) out << l << "\n";
}

int openCommand(CommandContext& c) {
  if (!c.args.empty()) throw UsageError{"open takes no arguments"};
  // Only a re-keying open is long work.
  TerminalProgress progress(c.err, c.errIsTerminal && c.connection.params().Present("NewPassword"),
                            "re-keying");
  c.connection.setWorkControl(progress.control());
  try {
    c.connection.Open();
  } catch (...) {
    c.connection.setWorkControl(nullptr);
    throw;
  }
  c.connection.Close();
  c.connection.setWorkControl(nullptr);
  return 0;
}

int tablesCommand(CommandContext& c) {
  dbaccess::ObjectScopes scopes = dbaccess::osMy;
  dbaccess::TableKinds kinds = dbaccess::tkSynonym | dbaccess::tkTable | dbaccess::tkView;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    if ((a == "--scope" || a == "--kinds") && i + 1 < c.args.size()) {
      if (a == "--scope") scopes = parseScope(c.args[++i]);
      else kinds = parseKinds(c.args[++i]);
    } else {
      throw UsageError{"tables: unexpected argument " + a};
    }
  }
  std::vector<std::string> names;
  c.connection.GetTableNames("", "", "", names, scopes, kinds, true);
  printLines(c.out, names);
  return 0;
}

int fieldsCommand(CommandContext& c) {
  if (c.args.size() != 1) throw UsageError{"fields takes one TABLE"};
  std::vector<std::string> names;
  c.connection.GetFieldNames("", "", c.args[0], "", names);
  printLines(c.out, names);
  return 0;
}

}  // namespace

void addSchemaCommands(std::map<std::string, Command>& table) {
  table["open"] = openCommand;
  table["tables"] = tablesCommand;
  table["fields"] = fieldsCommand;
}

}  // namespace cli
