#include "grid/RowStore.h"

#include <cstring>
#include <stdexcept>

namespace grid {
namespace {

// Tags of the encoded values, one per alternative of FieldValue.
enum Tag : unsigned char { tNull, tFalse, tTrue, tInt, tDouble, tCurrency, tDecimal, tBadDecimal, tDateTime, tText, tBytes };

void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void putSigned(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  putVarint(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

void putData(std::string& out, const void* data, std::size_t n) {
  putVarint(out, n);
  out.append(static_cast<const char*>(data), n);
}

std::uint64_t getVarint(const unsigned char*& p) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
}

std::int64_t getSigned(const unsigned char*& p) {
  const std::uint64_t u = getVarint(p);
  return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

std::string getText(const unsigned char*& p) {
  const auto n = static_cast<std::size_t>(getVarint(p));
  std::string s(reinterpret_cast<const char*>(p), n);
  p += n;
  return s;
}

}  // namespace

void RowStore::Clear() noexcept {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_blocks.clear();
  m_blocks.shrink_to_fit();
}

void RowStore::encode(const FieldValue& v) {
  std::string& out = m_scratch;
  struct Visitor {
    std::string& out;
    void operator()(std::monostate) const { out += static_cast<char>(tNull); }
    void operator()(bool b) const { out += static_cast<char>(b ? tTrue : tFalse); }
    void operator()(std::int64_t i) const {
      out += static_cast<char>(tInt);
      putSigned(out, i);
    }
    void operator()(double d) const {
      out += static_cast<char>(tDouble);
      out.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
    void operator()(const Currency& c) const {
      out += static_cast<char>(tCurrency);
      putSigned(out, c.scaled);
    }
    void operator()(const Decimal& d) const {
      out += static_cast<char>(d.overflow ? tBadDecimal : tDecimal);
      putData(out, d.text.data(), d.text.size());
    }
    void operator()(const DateTime& t) const {
      out += static_cast<char>(tDateTime);
      putVarint(out, static_cast<std::uint32_t>(t.day));
      putVarint(out, static_cast<std::uint32_t>(t.msec));
    }
    void operator()(const std::string& s) const {
      out += static_cast<char>(tText);
      putData(out, s.data(), s.size());
    }
    void operator()(const Bytes& b) const {
      out += static_cast<char>(tBytes);
      putData(out, b.data(), b.size());
    }
  };
  std::visit(Visitor{out}, v);
}

const unsigned char* RowStore::place(const std::string& encoded) {
  const std::size_t n = encoded.size();
  if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < n) {
    Block b;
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

void RowStore::Append(const std::vector<FieldValue>& row) { Insert(Count(), row); }

void RowStore::Insert(int before, const std::vector<FieldValue>& row) {
  if (before < 0 || before > Count()) throw std::out_of_range("RowStore::Insert: no row " + std::to_string(before));
  m_scratch.clear();
  for (const FieldValue& v : row) encode(v);
  const unsigned char* at = place(m_scratch);
  m_rows.insert(m_rows.begin() + before, at);
}

void RowStore::Replace(int row, const std::vector<FieldValue>& values) {
  const unsigned char*& slot = m_rows.at(static_cast<std::size_t>(row));
  m_scratch.clear();
  for (const FieldValue& v : values) encode(v);
  slot = place(m_scratch);
}

void RowStore::Remove(int row) {
  if (row < 0 || row >= Count()) throw std::out_of_range("RowStore::Remove: no row " + std::to_string(row));
  m_rows.erase(m_rows.begin() + row);
}

void RowStore::Read(int row, int columns, std::vector<FieldValue>& into) const {
  into.clear();
  into.reserve(static_cast<std::size_t>(columns));
  const unsigned char* p = m_rows.at(static_cast<std::size_t>(row));
  for (int c = 0; c < columns; ++c) {
    switch (*p++) {
      case tNull: into.emplace_back(); break;
      case tFalse: into.emplace_back(false); break;
      case tTrue: into.emplace_back(true); break;
      case tInt: into.emplace_back(getSigned(p)); break;
      case tDouble: {
        double d;
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        into.emplace_back(d);
        break;
      }
      case tCurrency: into.emplace_back(Currency{getSigned(p)}); break;
      case tDecimal: into.emplace_back(Decimal{getText(p), false}); break;
      case tBadDecimal: into.emplace_back(Decimal{getText(p), true}); break;
      case tDateTime: {
        const auto day = static_cast<std::int32_t>(getVarint(p));
        const auto msec = static_cast<std::int32_t>(getVarint(p));
        into.emplace_back(DateTime{day, msec});
        break;
      }
      case tText: into.emplace_back(getText(p)); break;
      case tBytes: {
        const auto n = static_cast<std::size_t>(getVarint(p));
        into.emplace_back(Bytes(p, p + n));
        p += n;
        break;
      }
      default: throw std::logic_error("RowStore: corrupt row");
    }
  }
}

std::size_t RowStore::BytesHeld() const noexcept {
  std::size_t n = m_rows.size() * sizeof(const unsigned char*);
  for (const Block& b : m_blocks) n += b.size;
  return n;
}

}  // namespace grid
