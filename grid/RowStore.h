// The fetched rows of a result, kept compact: each row is one run of
// encoded values in large blocks of memory, found through a table of row
// starts. A value is a tag byte and its payload (integers as zig-zag
// varints, doubles as 8 bytes, texts and bytes with a varint length), so a
// row costs little more than its data. Rows are only appended, and the
// whole store is dropped at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "grid/FieldValue.h"

namespace grid {

class RowStore {
public:
  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int Count() const noexcept { return static_cast<int>(m_rows.size()); }
  void Clear() noexcept;

  // Appends one row of values.
  void Append(const std::vector<FieldValue>& row);
  // The values of row (0-based), of which there are columns.
  void Read(int row, int columns, std::vector<FieldValue>& into) const;

  // Bytes of memory held for the rows (blocks and the row table).
  std::size_t BytesHeld() const noexcept;

private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  void encode(const FieldValue& v);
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
