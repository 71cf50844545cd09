#include "grid/RowCodec.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace grid {
namespace {

// Tags of the encoded values, one per alternative of FieldValue.
enum Tag : unsigned char {
  tNull, tFalse, tTrue, tInt, tDouble, tCurrency, tDecimal, tBadDecimal, tDateTime, tText, tBytes,
  tAsStored,  // the converted value is the stored one
};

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

// Whether the converted value is the stored value itself.
bool asStored(const FieldValue& v, const StoredValue& s) noexcept {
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

FieldValue fromStored(const StoredValue& s) {
  switch (s.index()) {
    case 0: return {};
    case 1: return std::get<std::int64_t>(s);
    case 2: return std::get<double>(s);
    case 3: return std::get<std::string>(s);
    default: return std::get<Bytes>(s);
  }
}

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

Bytes getBytes(const unsigned char*& p) {
  const auto n = static_cast<std::size_t>(getVarint(p));
  Bytes b(p, p + n);
  p += n;
  return b;
}

StoredValue decodeStored(const unsigned char*& p) {
  switch (*p++) {
    case tNull: return {};
    case tInt: return getSigned(p);
    case tDouble: return getDouble(p);
    case tText: return getText(p);
    case tBytes: return getBytes(p);
    default: throw std::logic_error("RowCodec: corrupt stored value");
  }
}

FieldValue decodeValue(const unsigned char*& p, const StoredValue* stored) {
  switch (*p++) {
    case tNull: return {};
    case tFalse: return false;
    case tTrue: return true;
    case tInt: return getSigned(p);
    case tDouble: return getDouble(p);
    case tCurrency: return Currency{getSigned(p)};
    case tDecimal: return Decimal{getText(p), false};
    case tBadDecimal: return Decimal{getText(p), true};
    case tDateTime: {
      const auto day = static_cast<std::int32_t>(getVarint(p));
      const auto msec = static_cast<std::int32_t>(getVarint(p));
      return DateTime{day, msec};
    }
    case tText: return getText(p);
    case tBytes: return getBytes(p);
    case tAsStored:
      if (stored) return fromStored(*stored);
      break;
    default: break;
  }
  throw std::logic_error("RowCodec: corrupt row");
}

}  // namespace

void EncodeRow(const Row& row, std::string& out) {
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
  into.values.clear();
  into.stored.clear();
  into.values.reserve(static_cast<std::size_t>(columns));
  if (stored) into.stored.reserve(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    if (stored) into.stored.push_back(decodeStored(p));
    into.values.push_back(decodeValue(p, stored ? &into.stored.back() : nullptr));
  }
}

}  // namespace grid
