/*
 * Keeps a result set's base statement, its parameter values and columns, plus the current sort and
 * per-column filter texts, and turns them into the statement to run. TakeBase must come first.
 * Statement then builds the text and filter values from the kept state, and Open hands them to the
 * result set. Forget returns the view to having no base.
 */
#include "grid/ResultView.h"

#include "dbaccess/DatabaseConnection.h"
#include "grid/ResultSet.h"

namespace grid {

void ResultView::TakeBase(ResultSet& rs) {
  m_baseSql = rs.SQL();
  m_baseParams = rs.Params();
  m_columns = rs.Columns();
  m_order = ViewOrder{};
  m_filters.clear();
  m_hasBase = true;
}

void ResultView::Forget() noexcept {
  m_hasBase = false;
  m_baseSql.clear();
  m_baseParams.Clear();
  m_columns.clear();
  m_order = ViewOrder{};
  m_filters.clear();
}

std::string ResultView::Filter(int column) const {
  const auto it = m_filters.find(column);
  return it == m_filters.end() ? std::string() : it->second;
}

void ResultView::SetFilter(int column, std::string text) {
  // An empty text erases the entry instead of storing it, so m_filters never holds an empty text
  // and Plain sees only real filters.
  if (text.empty()) m_filters.erase(column);
  else m_filters[column] = std::move(text);
}

ViewStatement ResultView::Statement(dbaccess::DatabaseConnection& connection) const {
  // With no sort and no filter, the base text runs unchanged with no extra values, which
  // reproduces what TakeBase captured.
  if (Plain()) return ViewStatement{m_baseSql, {}, std::nullopt};
  std::vector<ViewFilter> filters;
  for (const auto& [column, text] : m_filters) filters.push_back(ViewFilter{column, text});
  return BuildViewStatement(connection.handle(), m_baseSql, m_columns, m_order, filters);
}

void ResultView::Open(ResultSet& rs, const ViewStatement& view) const {
  rs.SetSQL(view.sql);
  dbaccess::CommandParams& params = rs.Params();
  // Base values are copied first, then filter values overwrite any parameter of the same name.
  // Names FindParam does not find in the new text are skipped.
  for (std::size_t i = 0; i < m_baseParams.Count(); ++i)
    if (dbaccess::CommandParam* p = params.FindParam(m_baseParams[i].Name)) *p = m_baseParams[i];
  for (const auto& [name, value] : view.values)
    if (dbaccess::CommandParam* p = params.FindParam(name)) p->SetValue(value);
  rs.Open();
}

}  // namespace grid
