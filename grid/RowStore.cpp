/*
 * Holds encoded rows in large append-only memory blocks, with a deque of pointers to each row's
 * start. Inserting, removing or replacing a row only touches the pointer table. place copies an
 * encoding to the end of the last block, opening a new block when it does not fit. Blocks never
 * move or shrink while rows point into them, so earlier pointers stay valid.
 */
#include "grid/RowStore.h"

#include <cstring>
#include <stdexcept>

#include "grid/RowCodec.h"

namespace grid {

void RowStore::Clear() noexcept {
  m_rows.clear();
  // shrink_to_fit gives the memory back, unlike Reuse, which keeps the first block.
  m_rows.shrink_to_fit();
  m_blocks.clear();
  m_blocks.shrink_to_fit();
}

void RowStore::Reuse() noexcept {
  m_rows.clear();
  if (m_blocks.size() > 1) m_blocks.resize(1);
  // Resetting used lets the next rows overwrite the first block. The blocks after it are freed.
  if (!m_blocks.empty()) m_blocks.front().used = 0;
}

const unsigned char* RowStore::place(const std::string& encoded) {
  const std::size_t n = encoded.size();
  if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < n) {
    Block b;
    // An encoding larger than kBlockSize gets a block of exactly its own size, e.g. a 3 MiB row
    // gets a 3 MiB block. The unused tail of the previous block is left behind.
    b.size = n > kBlockSize ? n : kBlockSize;
    b.data = std::make_unique_for_overwrite<unsigned char[]>(b.size);
    m_blocks.push_back(std::move(b));
  }
  Block& b = m_blocks.back();
  unsigned char* at = b.data.get() + b.used;
  std::memcpy(at, encoded.data(), n);
  b.used += n;
  return at;
}

void RowStore::Append(const Row& row) { Insert(Count(), row); }

void RowStore::Insert(int before, const Row& row) {
  if (before < 0 || before > Count()) throw std::out_of_range("RowStore::Insert: no row " + std::to_string(before));
  m_scratch.clear();
  EncodeRow(row, m_scratch);
  const unsigned char* at = place(m_scratch);
  m_rows.insert(m_rows.begin() + before, at);
}

void RowStore::Replace(int row, const Row& values) {
  const unsigned char*& slot = m_rows.at(static_cast<std::size_t>(row));
  m_scratch.clear();
  EncodeRow(values, m_scratch);
  // The old encoding stays in its block; only the slot's pointer moves to the new bytes.
  slot = place(m_scratch);
}

void RowStore::Remove(int row) {
  if (row < 0 || row >= Count()) throw std::out_of_range("RowStore::Remove: no row " + std::to_string(row));
  m_rows.erase(m_rows.begin() + row);
}

void RowStore::Read(int row, int columns, Row& into) const {
  DecodeRow(m_rows.at(static_cast<std::size_t>(row)), columns, into);
}

std::size_t RowStore::BytesHeld() const noexcept {
  std::size_t n = m_rows.size() * sizeof(const unsigned char*);
  // Counts each block's full size, not just the bytes used.
  for (const Block& b : m_blocks) n += b.size;
  return n;
}

}  // namespace grid
