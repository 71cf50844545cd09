#include "grid/RowCodec.h"

#include <cstdint>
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

}  // namespace

void EncodeRow(const std::vector<FieldValue>& values, std::string& out) {
  for (const FieldValue& v : values) encodeValue(v, out);
}

void DecodeRow(const unsigned char* p, int columns, std::vector<FieldValue>& into) {
  into.clear();
  into.reserve(static_cast<std::size_t>(columns));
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

}  // namespace grid
