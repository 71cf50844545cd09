/*
 * Maps one field's current value to the value the export writes into its cell. The stored value
 * decides when the field's kind cannot hold it, or when it is a real of a numeric kind; otherwise
 * the value's own alternative is visited. Numbers go out as doubles unless more than 15
 * significant digits would be rounded, in which case the exact decimal text is sent instead.
 */
#include "export/FieldCell.h"

#include <charconv>
#include <string>

#include "grid/Field.h"
#include "grid/StoredText.h"

namespace exporter {
namespace {

// A sheet's number holds 15 significant decimal digits exactly.
constexpr int kSheetDigits = 15;

int significantDigits(std::string_view decimal) {
  // Counts the digits after any leading zeros and passes over the sign and the point: "-0.00120"
  // gives 3, since trailing zeros count.
  int digits = 0;
  bool leading = true;
  for (char c : decimal) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// The exact decimal text as a number, or as the text when a sheet's number
// would round it.
Variant decimalCell(const std::string& text) {
  if (significantDigits(text) > kSheetDigits) return Variant(text);
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // A text that does not parse to its end stays a text rather than becoming a partial number.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return Variant(text);
  return Variant(value);
}

std::string hexText(const grid::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string dateTimeText(const grid::DateTime& v, grid::ColumnKind kind) {
  if (kind == grid::ColumnKind::dtDate) return grid::DateText(v);
  if (kind == grid::ColumnKind::dtTime || !v.HasDate()) return grid::TimeText(v);
  // With a date present and a kind other than date or time, a zero msec drops the time part.
  if (v.msec == 0) return grid::DateText(v);
  return grid::DateText(v) + ' ' + grid::TimeText(v);
}

// The cell of a stored value that the field's kind cannot hold.
Variant storedCell(const grid::StoredValue& stored) {
  if (const auto* i = std::get_if<std::int64_t>(&stored)) return decimalCell(std::to_string(*i));
  if (const auto* d = std::get_if<double>(&stored)) return Variant(*d);
  if (const auto* t = std::get_if<std::string>(&stored)) return Variant::Borrowed(*t);
  if (const auto* b = std::get_if<grid::Bytes>(&stored)) return Variant(hexText(*b));
  return Variant();
}

}  // namespace

Variant FieldCell(const grid::Field& field) {
  const grid::FieldValue& value = field.Value();
  if (const grid::StoredValue* stored = field.Stored()) {
    const bool held = grid::KindHolds(*stored, value, field.Kind());
    // A stored double of a numeric kind is used even when the kind holds it, so the cell keeps
    // every digit of the double.
    if (!held || (std::holds_alternative<double>(*stored) && grid::IsNumericKind(field.Kind())))
      return storedCell(*stored);
  }
  struct Visitor {
    const grid::Field& field;
    Variant operator()(std::monostate) const { return Variant(); }
    Variant operator()(std::int64_t i) const { return decimalCell(std::to_string(i)); }
    Variant operator()(double d) const { return Variant(d); }
    // Currency is held scaled by 10000: a scaled value of 12345 gives 1.2345.
    Variant operator()(const grid::Currency& c) const { return Variant(static_cast<double>(c.scaled) / 10000.0); }
    Variant operator()(const grid::Decimal& d) const {
      // An overflowed decimal is sent as the field's AsString text.
      return d.overflow ? Variant(field.AsString()) : decimalCell(d.text);
    }
    Variant operator()(const grid::DateTime& v) const { return Variant(dateTimeText(v, field.Kind())); }
    Variant operator()(const grid::Bytes& b) const { return Variant(hexText(b)); }
    Variant operator()(bool) const { return Variant(field.AsString()); }
    Variant operator()(const std::string& s) const { return Variant::Borrowed(s); }
  };
  return std::visit(Visitor{field}, value);
}

}  // namespace exporter
