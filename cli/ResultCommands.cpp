// The commands query and columns: a statement opened as the result set;
// edit, insert and delete: a row of it changed as the grid changes it, with
// what the post sent to the engine printed.
#include <charconv>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include <stdexcept>
#include <variant>

#include "dbaccess/LeanReadCache.h"
#include "grid/FullRead.h"
#include "grid/ResultSet.h"

namespace cli {
namespace {

// Appends one line of cells to line.
template <class Cell>
void appendLine(std::string& line, const std::vector<grid::Field>& fields, Cell cell) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    appendEscaped(line, cell(fields[i]));
  }
  line += '\n';
}

template <class Cell>
void printLine(std::ostream& out, const std::vector<grid::Field>& fields, Cell cell) {
  std::string line;
  appendLine(line, fields, cell);
  out << line;
}

// The result is read only forward, its rows printed as they come: nothing
// read is kept, and the output goes out in large writes.
int queryCommand(CommandContext& c) {
  const bool display = c.args.size() == 2 && c.args[1] == "--display";
  if (c.args.size() != 1 && !display) throw UsageError{"query takes one SQL text and optionally --display"};
  // Each page is passed once: a small page cache for the whole command.
  const dbaccess::LeanReadCache lean(c.connection);
  grid::ResultSet rs(c.connection);
  rs.SetForwardOnly(true);
  rs.SetSQL(c.args[0]);
  rs.Open();
  // Every row and the count from one state of the file (the statements of
  // the text before the result have run on their own).
  const grid::FullRead read(rs);
  const std::vector<grid::Field> fields = rs.Fields();
  printLine(c.out, fields, [](const grid::Field& f) { return f.DisplayLabel(); });
  constexpr std::size_t kWriteSize = 1 << 16;
  std::string lines;
  lines.reserve(kWriteSize + 4096);
  auto flush = [&] {
    c.out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  };
  try {
    for (rs.First(); !rs.Eof(); rs.Next()) {
      appendLine(lines, fields, [&](const grid::Field& f) { return display ? f.DisplayText() : f.AsString(); });
      if (lines.size() >= kWriteSize) flush();
    }
  } catch (...) {
    flush();  // the rows read before the error are printed
    throw;
  }
  flush();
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

std::string paramText(const dbaccess::ParamValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, d);
      return std::string(buf, r.ptr);
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const dbaccess::Blob& b) const {
      static const char* digits = "0123456789ABCDEF";
      std::string out = "X'";
      for (unsigned char c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
      }
      return out + "'";
    }
    std::string operator()(bool b) const { return b ? "1" : "0"; }
  };
  return std::visit(Visitor{}, v);
}

void printExecuted(std::ostream& out, const grid::ResultSet& rs) {
  for (const grid::ExecutedStatement& st : rs.LastStatements()) {
    out << "> " << escaped(st.text) << "\n";
    for (const grid::StatementParam& p : st.params) {
      if (std::holds_alternative<std::monostate>(p.value)) out << "  " << escaped(p.name) << " is null\n";
      else out << "  " << escaped(p.name) << "=" << escaped(paramText(p.value)) << "\n";
    }
    out << "changed: " << st.changed << "\n";
  }
}

void printRow(std::ostream& out, grid::ResultSet& rs) {
  out << "row:\t";
  printLine(out, rs.Fields(), [](const grid::Field& f) { return f.AsString(); });
}

// Opens sql and makes row (1-based, as given on the command line) current.
void openAtRow(grid::ResultSet& rs, const std::string& sql, const std::string& rowText) {
  int row = 0;
  const auto r = std::from_chars(rowText.data(), rowText.data() + rowText.size(), row);
  if (r.ec != std::errc() || r.ptr != rowText.data() + rowText.size() || row < 1)
    throw UsageError{"ROW must be a row number from 1"};
  rs.SetSQL(sql);
  rs.Open();
  rs.MoveTo(row);
  if (rs.RecNo() != row) throw std::runtime_error("the result has no row " + rowText);
}

// NAME=TEXT arguments into the fields of the row being edited or inserted.
void setFields(grid::ResultSet& rs, const std::vector<std::string>& args, std::size_t from) {
  for (std::size_t i = from; i < args.size(); ++i) {
    const auto eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError{"fields are given as NAME=TEXT"};
    rs.FieldByName(args[i].substr(0, eq)).SetText(args[i].substr(eq + 1));
  }
}

int editCommand(CommandContext& c) {
  if (c.args.size() < 3) throw UsageError{"edit takes an SQL text, a row number and NAME=TEXT pairs"};
  grid::ResultSet rs(c.connection);
  openAtRow(rs, c.args[0], c.args[1]);
  rs.Edit();
  setFields(rs, c.args, 2);
  rs.Post();
  printExecuted(c.out, rs);
  printRow(c.out, rs);
  return 0;
}

int insertCommand(CommandContext& c) {
  if (c.args.empty()) throw UsageError{"insert takes an SQL text and NAME=TEXT pairs"};
  grid::ResultSet rs(c.connection);
  rs.SetSQL(c.args[0]);
  rs.Open();
  rs.Append();
  setFields(rs, c.args, 1);
  rs.Post();
  printExecuted(c.out, rs);
  printRow(c.out, rs);
  return 0;
}

int deleteCommand(CommandContext& c) {
  if (c.args.size() != 2) throw UsageError{"delete takes an SQL text and a row number"};
  grid::ResultSet rs(c.connection);
  openAtRow(rs, c.args[0], c.args[1]);
  rs.Delete();
  printExecuted(c.out, rs);
  return 0;
}

}  // namespace

void addResultCommands(std::map<std::string, Command>& table) {
  table["query"] = queryCommand;
  table["columns"] = columnsCommand;
  table["edit"] = editCommand;
  table["insert"] = insertCommand;
  table["delete"] = deleteCommand;
}

}  // namespace cli
