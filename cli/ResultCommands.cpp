// The commands query and columns: a statement opened as the result set.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "grid/ResultSet.h"

namespace cli {
namespace {

// A cell on one line: backslash, tab, line feed and carriage return as
// "\\", "\t", "\n" and "\r".
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

template <class Cell>
void printLine(std::ostream& out, const std::vector<grid::Field>& fields, Cell cell) {
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "\t" : "") << escaped(cell(fields[i]));
  out << "\n";
}

int queryCommand(CommandContext& c) {
  const bool display = c.args.size() == 2 && c.args[1] == "--display";
  if (c.args.size() != 1 && !display) throw UsageError{"query takes one SQL text and optionally --display"};
  grid::ResultSet rs(c.connection);
  rs.SetSQL(c.args[0]);
  rs.Open();
  const std::vector<grid::Field> fields = rs.Fields();
  printLine(c.out, fields, [](const grid::Field& f) { return f.DisplayLabel(); });
  for (rs.First(); !rs.Eof(); rs.Next())
    printLine(c.out, fields, [&](const grid::Field& f) { return display ? f.DisplayText() : f.AsString(); });
  c.out << "\u5171" << rs.RecordCount() << "\n";
  return 0;
}

int columnsCommand(CommandContext& c) {
  if (c.args.size() != 1) throw UsageError{"columns takes one SQL text"};
  grid::ResultSet rs(c.connection);
  rs.SetSQL(c.args[0]);
  rs.Open();
  for (const grid::Field& f : rs.Fields()) {
    const grid::ColumnInfo& i = f.Info();
    c.out << escaped(f.FieldName()) << "\t" << grid::KindName(i.kind) << "\t" << i.size << "\t" << i.precision
          << "\t" << i.scale;
    const std::pair<bool, const char*> flags[] = {
        {i.required, "required"}, {i.readOnly, "readonly"}, {i.inKey, "key"},     {i.autoIncrement, "autoinc"},
        {i.rowId, "rowid"},       {i.hidden, "hidden"},     {i.longData, "long"},
    };
    for (const auto& [holds, name] : flags)
      if (holds) c.out << "\t" << name;
    c.out << "\n";
  }
  return 0;
}

}  // namespace

void addResultCommands(std::map<std::string, Command>& table) {
  table["query"] = queryCommand;
  table["columns"] = columnsCommand;
}

}  // namespace cli
