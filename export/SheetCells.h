// The cells of one worksheet, set one by one as texts or numbers and kept
// compactly: every text in one buffer, each cell 16 bytes (row, column,
// where its text starts, whether it is a number). A number is kept as its
// shortest text that reads back to the same double. Cells usually come row by row, left to right, and are then read
// back in the order they came; cells set out of that order, or set again,
// are put in order (the last text of a cell counts) when they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exporter {

class SheetCells {
public:
  // Sets the cell at row, column (0-based) to text.
  void Set(std::uint32_t row, std::uint32_t column, std::string_view text);
  // Sets the cell at row, column (0-based) to a number.
  void SetNumber(std::uint32_t row, std::uint32_t column, double number);
  void Clear() noexcept;

  bool Empty() const noexcept { return m_cells.empty(); }
  // How many times a cell was set (a cell set twice counts twice).
  std::size_t SetCount() const noexcept { return m_cells.size(); }
  // One past the last row and column holding a cell; 0 when empty.
  std::uint32_t RowCount() const noexcept { return m_rowEnd; }
  std::uint32_t ColumnCount() const noexcept { return m_columnEnd; }
  // The first row and column holding a cell; 0 when empty.
  std::uint32_t FirstRow() const noexcept { return m_firstRow; }
  std::uint32_t FirstColumn() const noexcept { return m_firstColumn; }
  std::size_t BytesHeld() const noexcept { return m_text.capacity() + m_cells.capacity() * sizeof(Cell); }

  // Calls visit(row, column, text, number) for every cell once, with its
  // last text, rows in order and columns in order within a row; number
  // says that the cell was set by SetNumber (its text is the number's). The
  // texts stay valid until the cells change.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (m_inOrder) {
      for (std::size_t i = 0; i < m_cells.size(); ++i) visitCell(visit, i);
    } else {
      for (std::size_t i : orderedLast()) visitCell(visit, i);
    }
  }

private:
  struct Cell {
    std::uint32_t row;
    std::uint32_t column;
    std::uint64_t start : 63;  // in m_text; the text ends where the next cell's starts
    std::uint64_t number : 1;
  };
  std::string_view textAt(std::size_t i) const noexcept {
    const std::uint64_t end = i + 1 < m_cells.size() ? m_cells[i + 1].start : m_text.size();
    return std::string_view(m_text).substr(m_cells[i].start, end - m_cells[i].start);
  }
  template <typename Visit>
  void visitCell(Visit& visit, std::size_t i) const {
    visit(m_cells[i].row, m_cells[i].column, textAt(i), m_cells[i].number != 0);
  }
  void add(std::uint32_t row, std::uint32_t column, std::string_view text, bool number);
  // The cells in row and column order, only the last of each position.
  std::vector<std::size_t> orderedLast() const;

  std::string m_text;
  std::vector<Cell> m_cells;
  bool m_inOrder = true;  // each cell came after the one before it
  std::uint32_t m_rowEnd = 0;
  std::uint32_t m_columnEnd = 0;
  std::uint32_t m_firstRow = 0;
  std::uint32_t m_firstColumn = 0;
};

}  // namespace exporter
