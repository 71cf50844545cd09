// The fetched rows of a result, kept compact: each row is one run of
// encoded values (RowCodec.h) in large blocks of memory, found through a
// table of row starts. Rows are appended as they are fetched; a row the
// user adds is inserted where the grid shows it once posted, a posted row's
// values replace its old ones and a deleted row is taken out.
// Replaced and removed rows keep their bytes until the whole store is
// dropped at once, which is cheap for the few rows a user edits by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "grid/StoredValue.h"

namespace grid {

class RowStore {
public:
  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int Count() const noexcept { return static_cast<int>(m_rows.size()); }
  void Clear() noexcept;
  // Drops every row but keeps the first block of memory for the rows that
  // come next (a forward read's next rowset).
  void Reuse() noexcept;

  // Appends one row.
  void Append(const Row& row);
  // Inserts one row before row `before` (0-based; Count() appends).
  void Insert(int before, const Row& row);
  // Replaces row (0-based).
  void Replace(int row, const Row& values);
  // Takes row (0-based) out; the rows after it move up.
  void Remove(int row);
  // Row `row` (0-based), of which there are columns.
  void Read(int row, int columns, Row& into) const;

  // Bytes of memory held for the rows (blocks and the row table).
  std::size_t BytesHeld() const noexcept;

private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  const unsigned char* place(const std::string& encoded);

  struct Block {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  std::vector<Block> m_blocks;
  std::deque<const unsigned char*> m_rows;
  std::string m_scratch;
};

}  // namespace grid
