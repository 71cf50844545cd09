// The command page: a table as the grid shows it after a table click,
// sorted as a click on a column's header sorts it (twice: descending) and
// narrowed as the filter row narrows it (grid/ResultView.h); K rows from
// position N printed as query prints rows, then the count.
#include <charconv>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "dbaccess/NameEncoding.h"
#include "grid/ResultSet.h"
#include "grid/ResultView.h"

namespace cli {
namespace {

std::int64_t positiveNumber(const std::string& text, const char* what) {
  std::int64_t n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1)
    throw UsageError{std::string(what) + " must be a number from 1"};
  return n;
}

// The result column of the field named (as the grid's header names it).
int columnNamed(const grid::ResultSet& rs, const std::string& name) {
  return rs.ColumnOfField(rs.FieldByName(name).Index());
}

struct PageArgs {
  std::string table;
  std::string order;
  bool descending = false;
  std::vector<std::pair<std::string, std::string>> filters;
  std::int64_t row = 1;
  std::int64_t count = 50;
};

PageArgs parsePage(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"page takes a TABLE"};
  PageArgs p;
  p.table = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "--order" || a == "--filter" || a == "--row" || a == "--count";
    if (valued && i + 1 >= args.size()) throw UsageError{a + " needs a value"};
    if (a == "--order") {
      p.order = args[++i];
    } else if (a == "--desc") {
      p.descending = true;
    } else if (a == "--filter") {
      const std::string& f = args[++i];
      const auto eq = f.find('=');
      if (eq == std::string::npos || eq == 0) throw UsageError{"filters are given as COLUMN=TEXT"};
      p.filters.emplace_back(f.substr(0, eq), f.substr(eq + 1));
    } else if (a == "--row") {
      p.row = positiveNumber(args[++i], "--row");
    } else if (a == "--count") {
      p.count = positiveNumber(args[++i], "--count");
    } else {
      throw UsageError{"page: unexpected argument " + a};
    }
  }
  if (p.descending && p.order.empty()) throw UsageError{"--desc needs --order"};
  return p;
}

template <class Cell>
void printLine(std::ostream& out, const std::vector<grid::Field>& fields, Cell cell) {
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "\t" : "") << escaped(cell(fields[i]));
  out << "\n";
}

int pageCommand(CommandContext& c) {
  const PageArgs p = parsePage(c.args);
  grid::ResultSet rs(c.connection);
  rs.SetSQL("Select * from " + dbaccess::SqlName(p.table));
  rs.Open();
  grid::ResultView view;
  view.TakeBase(rs);
  if (!p.order.empty()) view.SetOrder(grid::ViewOrder{columnNamed(rs, p.order), p.descending});
  for (const auto& [column, text] : p.filters) {
    const int at = columnNamed(rs, column);
    // The filter row holds one text per column.
    if (!view.Filter(at).empty()) throw UsageError{"one --filter per column"};
    view.SetFilter(at, text);
  }
  if (!view.Plain()) view.Open(rs, view.Statement(c.connection));

  const std::vector<grid::Field> fields = rs.Fields();
  printLine(c.out, fields, [](const grid::Field& f) { return f.DisplayLabel(); });
  if (p.row <= 0x7fffffff) {
    const int row = static_cast<int>(p.row);
    rs.MoveTo(row);
    for (std::int64_t n = 0; n < p.count && rs.RecNo() == row + n && !rs.Eof(); ++n) {
      printLine(c.out, fields, [](const grid::Field& f) { return f.AsString(); });
      rs.Next();
    }
  }
  c.out << "\u5171" << rs.RecordCount() << "\n";
  return 0;
}

}  // namespace

void addPageCommands(std::map<std::string, Command>& table) { table["page"] = pageCommand; }

}  // namespace cli
