/*
 * Encodes a row into a byte string and decodes it back into an existing row whose buffers are
 * reused. EncodeRow writes a flag byte telling whether stored values are present. Then, for each
 * column, it writes the stored value when present, followed by the converted value. When the
 * converted value equals the stored one, it writes the single tag tAsStored instead. DecodeRow
 * walks the same layout in the same column order and resolves tAsStored from the stored value it
 * has just decoded. The column count is not encoded, so the caller must supply it.
 */
#include "grid/RowCodec.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace grid {
namespace {

// Tags of the encoded values, one per alternative of FieldValue.
enum Tag : unsigned char {
  // The enumerators' order fixes the byte each tag is written as, so encoder and decoder must
  // share this one enum.
  tNull, tFalse, tTrue, tInt, tDouble, tCurrency, tDecimal, tBadDecimal, tDateTime, tText, tBytes,
  tAsStored,  // the converted value is the stored one
};

// Writes 7 bits per byte, low group first, with the high bit set on every byte but the last. For
// example, 300 becomes 0xAC 0x02.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void putSigned(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  // Zig-zag maps small magnitudes of either sign to small unsigned values: 0→0, -1→1, 1→2, -2→3.
  // This keeps negative numbers short as varints.
  putVarint(out, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

void putData(std::string& out, const void* data, std::size_t n) {
  putVarint(out, n);
  out.append(static_cast<const char*>(data), n);
}

// Inverse of putVarint: it reads until a byte without the high bit and advances p past every byte
// read.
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
  // ~(u & 1) + 1 is all ones when the low bit is set and zero otherwise, which undoes putSigned.
  // For example, u = 3 gives 1 ^ ~0 = -2.
  return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

void getText(const unsigned char*& p, std::string& into) {
  const auto n = static_cast<std::size_t>(getVarint(p));
  into.assign(reinterpret_cast<const char*>(p), n);
  p += n;
}

void encodeValue(const FieldValue& v, std::string& out) {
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
      // The double goes out as its raw 8 bytes in host byte order, and getDouble copies them back
      // the same way.
      out.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
    void operator()(const Currency& c) const {
      out += static_cast<char>(tCurrency);
      putSigned(out, c.scaled);
    }
    void operator()(const Decimal& d) const {
      // The overflow flag travels in the tag itself, so a Decimal spends no extra byte on it.
      out += static_cast<char>(d.overflow ? tBadDecimal : tDecimal);
      putData(out, d.text.data(), d.text.size());
    }
    void operator()(const DateTime& t) const {
      out += static_cast<char>(tDateTime);
      // Going through uint32 makes a negative day or msec a 5-byte varint rather than a 10-byte
      // one. decodeValue casts it back to int32, which restores the sign (e.g. -1 → 0xFFFFFFFF →
      // -1).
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

// Whether the converted value is the stored value itself.
bool asStored(const FieldValue& v, const StoredValue& s) noexcept {
  // The cases follow StoredValue's alternative order (null, integer, double, text, bytes), and
  // assignFromStored must use the same mapping.
  switch (s.index()) {
    case 0: return IsNull(v);
    case 1: return std::holds_alternative<std::int64_t>(v) && std::get<std::int64_t>(v) == std::get<std::int64_t>(s);
    case 2:
      return std::holds_alternative<double>(v) &&
             std::memcmp(&std::get<double>(v), &std::get<double>(s), sizeof(double)) == 0;
    case 3: return std::holds_alternative<std::string>(v) && std::get<std::string>(v) == std::get<std::string>(s);
    default: return std::holds_alternative<Bytes>(v) && std::get<Bytes>(v) == std::get<Bytes>(s);
  }
}

// The stored value as the converted value, into a value whose buffer is
// reused.
void assignFromStored(const StoredValue& s, FieldValue& into) {
  switch (s.index()) {
    case 0: into = std::monostate{}; return;
    case 1: into = std::get<std::int64_t>(s); return;
    case 2: into = std::get<double>(s); return;
    case 3: HoldAlternative<std::string>(into) = std::get<std::string>(s); return;
    default: HoldAlternative<Bytes>(into) = std::get<Bytes>(s); return;
  }
}

// Uses the same tags as encodeValue but only the five a stored value can take, which is all
// decodeStored accepts.
void encodeStored(const StoredValue& v, std::string& out) {
  struct Visitor {
    std::string& out;
    void operator()(std::monostate) const { out += static_cast<char>(tNull); }
    void operator()(std::int64_t i) const {
      out += static_cast<char>(tInt);
      putSigned(out, i);
    }
    void operator()(double d) const {
      out += static_cast<char>(tDouble);
      out.append(reinterpret_cast<const char*>(&d), sizeof d);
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

double getDouble(const unsigned char*& p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  p += sizeof d;
  return d;
}

void getBytes(const unsigned char*& p, Bytes& into) {
  const auto n = static_cast<std::size_t>(getVarint(p));
  into.assign(p, p + n);
  p += n;
}

// Decoders write into the values of the row decoded before, whose text and
// byte buffers are reused.
void decodeStored(const unsigned char*& p, StoredValue& into) {
  switch (*p++) {
    case tNull: into = std::monostate{}; return;
    case tInt: into = getSigned(p); return;
    case tDouble: into = getDouble(p); return;
    case tText: getText(p, HoldAlternative<std::string>(into)); return;
    case tBytes: getBytes(p, HoldAlternative<Bytes>(into)); return;
    // Any other tag, including tAsStored or a boolean, cannot start a stored value.
    default: throw std::logic_error("RowCodec: corrupt stored value");
  }
}

void decodeDecimal(const unsigned char*& p, bool overflow, FieldValue& into) {
  Decimal& d = HoldAlternative<Decimal>(into);
  getText(p, d.text);
  d.overflow = overflow;
}

// stored is null when the row carries no stored values; a tAsStored tag is then treated as
// corrupt.
void decodeValue(const unsigned char*& p, const StoredValue* stored, FieldValue& into) {
  switch (*p++) {
    case tNull: into = std::monostate{}; return;
    case tFalse: into = false; return;
    case tTrue: into = true; return;
    case tInt: into = getSigned(p); return;
    case tDouble: into = getDouble(p); return;
    case tCurrency: into = Currency{getSigned(p)}; return;
    case tDecimal: decodeDecimal(p, false, into); return;
    case tBadDecimal: decodeDecimal(p, true, into); return;
    case tDateTime: {
      const auto day = static_cast<std::int32_t>(getVarint(p));
      const auto msec = static_cast<std::int32_t>(getVarint(p));
      into = DateTime{day, msec};
      return;
    }
    case tText: getText(p, HoldAlternative<std::string>(into)); return;
    case tBytes: getBytes(p, HoldAlternative<Bytes>(into)); return;
    case tAsStored:
      if (stored) {
        assignFromStored(*stored, into);
        return;
      }
      // tAsStored without a stored value falls through to the throw below.
      break;
    default: break;
  }
  throw std::logic_error("RowCodec: corrupt row");
}

}  // namespace

void EncodeRow(const Row& row, std::string& out) {
  // When StoredKnown is true, row.stored must have an entry for every entry of row.values. Each
  // column's stored value is written before its converted value, so the decoder already has it
  // when it meets tAsStored. For example, an integer 5 stored and shown as 5 costs tInt, 0x0A,
  // tAsStored: three bytes.
  const bool stored = row.StoredKnown();
  out += static_cast<char>(stored ? 1 : 0);
  for (std::size_t c = 0; c < row.values.size(); ++c) {
    if (stored) {
      encodeStored(row.stored[c], out);
      if (asStored(row.values[c], row.stored[c])) {
        out += static_cast<char>(tAsStored);
        continue;
      }
    }
    encodeValue(row.values[c], out);
  }
}

void DecodeRow(const unsigned char* p, int columns, Row& into) {
  const bool stored = *p++ != 0;
  const auto n = static_cast<std::size_t>(columns);
  // resize keeps the existing elements, so their string and byte buffers are reused by the
  // decoders.
  into.values.resize(n);
  if (stored) into.stored.resize(n);
  else into.stored.clear();
  for (std::size_t c = 0; c < n; ++c) {
    if (stored) decodeStored(p, into.stored[c]);
    decodeValue(p, stored ? &into.stored[c] : nullptr, into.values[c]);
  }
}

}  // namespace grid
