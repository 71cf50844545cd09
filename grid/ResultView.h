// A result shown as its base statement sorted by one column and narrowed by
// filters: the state the window's header clicks and filter row change, and
// the command line's page sets. It keeps the base (its text, its
// parameters' values and the description of its columns) and opens on the
// result set the statement of the current order and filters
// (ViewStatement.h), or the base itself when there are neither, so that
// clearing every filter and the sort brings back exactly what was shown
// (a table's window included).
//
// Columns are the base's result columns, 0-based, hidden ones counted
// (ResultSet::ColumnOfField gives a field's). The view is the result set's
// statement only while the result set shows it: a caller that opens another
// statement takes that one as the new base.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "grid/ColumnInfo.h"
#include "grid/ViewStatement.h"

namespace dbaccess {
class DatabaseConnection;
}

namespace grid {

class ResultSet;

class ResultView {
public:
  // The result set's statement (open) becomes the base; no order, no
  // filters.
  void TakeBase(ResultSet& rs);
  void Forget() noexcept;
  bool HasBase() const noexcept { return m_hasBase; }
  const std::string& BaseSql() const noexcept { return m_baseSql; }
  const std::vector<ColumnInfo>& BaseColumns() const noexcept { return m_columns; }

  const ViewOrder& Order() const noexcept { return m_order; }
  void SetOrder(ViewOrder order) noexcept { m_order = order; }
  // The filter text of a column; empty when none.
  std::string Filter(int column) const;
  void SetFilter(int column, std::string text);
  void ClearFilters() noexcept { m_filters.clear(); }
  // Neither a sort nor a filter text.
  bool Plain() const noexcept { return m_order.column < 0 && m_filters.empty(); }

  // The statement the view runs now, with its filters' values.
  ViewStatement Statement(dbaccess::DatabaseConnection& connection) const;
  // Sets the result set's statement to view's (Statement), gives it the
  // base's parameter values and the filters', and opens it. Raises what
  // opening raises (the result set is then closed).
  void Open(ResultSet& rs, const ViewStatement& view) const;

private:
  bool m_hasBase = false;
  std::string m_baseSql;
  dbaccess::CommandParams m_baseParams;
  std::vector<ColumnInfo> m_columns;
  ViewOrder m_order;
  std::map<int, std::string> m_filters;  // non-empty texts by column
};

}  // namespace grid
