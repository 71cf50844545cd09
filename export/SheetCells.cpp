/*
 * Appends every cell's text to one buffer and records where it starts, so a cell's text runs to
 * the next record's start. add tracks order and bounds as cells arrive, and orderedLast sorts only
 * when a cell came out of order or repeated a position.
 */
#include "export/SheetCells.h"

#include <algorithm>
#include <charconv>

namespace exporter {

void SheetCells::Set(std::uint32_t row, std::uint32_t column, std::string_view text) {
  add(row, column, text, false);
}

void SheetCells::SetNumber(std::uint32_t row, std::uint32_t column, double number) {
  char buf[32];
  // With no format given, to_chars writes the shortest text that reads back to the same double, so
  // 0.1 gives "0.1"; 32 bytes hold any such text.
  const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
  add(row, column, std::string_view(buf, static_cast<std::size_t>(end - buf)), true);
}

void SheetCells::add(std::uint32_t row, std::uint32_t column, std::string_view text, bool number) {
  if (!m_cells.empty()) {
    const Cell& last = m_cells.back();
    // A repeated position (same row and column) also clears m_inOrder, so that ForEach keeps only
    // its last text.
    if (row < last.row || (row == last.row && column <= last.column)) m_inOrder = false;
    m_firstRow = std::min(m_firstRow, row);
    m_firstColumn = std::min(m_firstColumn, column);
  } else {
    m_firstRow = row;
    m_firstColumn = column;
  }
  Cell cell{};
  cell.row = row;
  cell.column = column;
  cell.start = m_text.size();
  cell.number = number ? 1 : 0;
  m_cells.push_back(cell);
  m_text.append(text);
  m_rowEnd = std::max(m_rowEnd, row + 1);
  m_columnEnd = std::max(m_columnEnd, column + 1);
}

void SheetCells::Clear() noexcept {
  m_text.clear();
  m_text.shrink_to_fit();
  m_cells.clear();
  m_cells.shrink_to_fit();
  m_inOrder = true;
  m_rowEnd = m_columnEnd = m_firstRow = m_firstColumn = 0;
}

std::vector<std::size_t> SheetCells::orderedLast() const {
  std::vector<std::size_t> order(m_cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable: of the cells at one position, the one set last stays last.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    const Cell& x = m_cells[a];
    const Cell& y = m_cells[b];
    return x.row != y.row ? x.row < y.row : x.column < y.column;
  });
  std::vector<std::size_t> last;
  last.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Of a run of equal positions only the last index, the one set latest, is kept. For example,
    // cells set at (0,1), (0,0), (0,1) sort to indices 1, 0, 2 and yield 1, 2.
    const bool replaced = k + 1 < order.size() && m_cells[order[k + 1]].row == m_cells[order[k]].row &&
                          m_cells[order[k + 1]].column == m_cells[order[k]].column;
    if (!replaced) last.push_back(order[k]);
  }
  return last;
}

}  // namespace exporter
