// The commands open, tables, fields and schema.
#include <ostream>
#include <sstream>

#include "cli/Cli.h"
#include "cli/TerminalProgress.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TableStructure.h"

namespace cli {
namespace {

// A --scope word becomes object-scope flags. "all" combines my, other and system. "none" gives no
// flag. Any other word is a usage error.
dbaccess::ObjectScopes parseScope(const std::string& s) {
  if (s == "my") return dbaccess::osMy;
  if (s == "system") return dbaccess::osSystem;
  if (s == "all") return dbaccess::osMy | dbaccess::osOther | dbaccess::osSystem;
  if (s == "none") return 0;
  throw UsageError{"unknown scope " + s};
}

// The kinds list is split at commas and each item's flag is OR-ed in, so "table,view" gives
// tkTable | tkView. Empty items, as in "table,,view" or "", are skipped, so an empty list gives 0.
// A repeated kind changes nothing.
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
  // The control is null unless progress is enabled. Progress is enabled only when err is a
  // terminal and the parameters hold NewPassword.
  c.connection.setWorkControl(progress.control());
  try {
    c.connection.Open();
  } catch (...) {
    // progress is destroyed when the function exits, so the connection must not keep a pointer to
    // its control once the exception leaves.
    c.connection.setWorkControl(nullptr);
    throw;
  }
  // The command only opens and closes the connection. It prints nothing on success, and a failing
  // open throws instead.
  c.connection.Close();
  c.connection.setWorkControl(nullptr);
  return 0;
}

int tablesCommand(CommandContext& c) {
  // The defaults are the user's own objects of kind synonym, table or view.
  dbaccess::ObjectScopes scopes = dbaccess::osMy;
  dbaccess::TableKinds kinds = dbaccess::tkSynonym | dbaccess::tkTable | dbaccess::tkView;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    // A --scope or --kinds given last, with no value, reaches the else branch as an unexpected
    // argument. A repeated option keeps the last value.
    if ((a == "--scope" || a == "--kinds") && i + 1 < c.args.size()) {
      if (a == "--scope") scopes = parseScope(c.args[++i]);
      else kinds = parseKinds(c.args[++i]);
    } else {
      throw UsageError{"tables: unexpected argument " + a};
    }
  }
  std::vector<std::string> names;
  c.connection.GetTableNames("", "", "", names, scopes, kinds, true);
  // The names are printed one per line, unescaped.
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

// The names are joined with commas: {"a","b"} gives "a,b", and an empty list gives "". A comma
// inside a name is not set apart.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
  return out;
}

// One tab-separated line, each value escaped.
void printFields(std::ostream& out, std::initializer_list<std::string> fields) {
  // first keeps the tab off the front of the line, so three values give two tabs.
  bool first = true;
  for (const std::string& f : fields) {
    out << (first ? "" : "\t") << escaped(f);
    first = false;
  }
  out << "\n";
}

// The structure as the schema pane shows it, one line per column, index,
// foreign key and trigger, then the stored CREATE text as it is.
int schemaCommand(CommandContext& c) {
  if (c.args.size() != 1) throw UsageError{"schema takes one TABLE"};
  const dbaccess::TableStructure s = dbaccess::ReadTableStructure(c.connection, c.args[0]);
  for (const dbaccess::StructureColumn& col : s.columns) {
    // A column line holds the name, declared type, primary-key position, notnull or null, default
    // and collation. Then come the words generated and hidden, each only when it holds.
    c.out << "column\t" << escaped(col.name) << "\t" << escaped(col.declaredType) << "\t" << col.primaryKeyPosition
          << "\t" << (col.notNull ? "notnull" : "null") << "\t" << escaped(col.defaultValue) << "\t"
          << escaped(col.collation);
    if (col.generated) c.out << "\tgenerated";
    if (col.hidden) c.out << "\thidden";
    c.out << "\n";
  }
  for (const dbaccess::StructureIndex& index : s.indexes)
    printFields(c.out, {"index", index.name, index.unique ? "unique" : "nonunique", index.partial ? "partial" : "full",
                        joined(index.columns)});
  for (const dbaccess::StructureForeignKey& fk : s.foreignKeys)
    printFields(c.out, {"foreign", joined(fk.columns), fk.table, joined(fk.referencedColumns)});
  for (const std::string& trigger : s.triggers) printFields(c.out, {"trigger", trigger});
  // The CREATE text is printed unescaped, so it may run over several lines. It is the last thing
  // printed.
  c.out << s.createSql << "\n";
  return 0;
}

}  // namespace

void addSchemaCommands(std::map<std::string, Command>& table) {
  table["open"] = openCommand;
  table["tables"] = tablesCommand;
  table["fields"] = fieldsCommand;
  table["schema"] = schemaCommand;
}

}  // namespace cli
