#include "grid/ValueConversion.h"

#include <charconv>
#include <string_view>

#include "dbaccess/TextUtil.h"
#include "grid/DecimalText.h"

namespace grid {
namespace {

using dbaccess::StorageClass;

FieldValue readBoolean(const dbaccess::RowReader& row, int col, StorageClass type) {
  if (type == StorageClass::Integer) return row.Int64(col) != 0;
  if (type == StorageClass::Float) return row.Double(col) != 0.0;
  return TextIsTrue(row.Text(col));
}

FieldValue readCurrency(const dbaccess::RowReader& row, int col, StorageClass type) {
  std::optional<std::int64_t> scaled;
  if (type == StorageClass::Integer) scaled = ScaledFromDecimal(std::to_string(row.Int64(col)));
  else if (type == StorageClass::Float) scaled = ScaledFromDouble(row.Double(col));
  else scaled = ScaledFromDecimal(row.Text(col));
  if (!scaled) return {};
  return Currency{*scaled};
}

FieldValue readDecimal(const dbaccess::RowReader& row, int col, StorageClass type) {
  std::optional<std::string> text;
  if (type == StorageClass::Integer) text = std::to_string(row.Int64(col));
  else if (type == StorageClass::Float) text = DecimalFromDouble(row.Double(col));
  else text = NormalizeDecimal(row.Text(col));
  // What cannot be made a decimal keeps the engine's text of it, so that it
  // can still be compared with what is stored.
  if (!text) return Decimal{row.Text(col), true};
  return Decimal{std::move(*text), false};
}

// A decimal number as a double, or nothing.
std::optional<double> numberOf(std::string_view text) {
  if (!NormalizeDecimal(text)) return std::nullopt;
  const std::string t = dbaccess::trimSpaces(text);
  const char* b = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(b, t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// A date or time stored as text: one of the date forms, else a Julian day
// number.
std::optional<DateTime> dateTimeOfText(std::string_view text) {
  std::optional<DateTime> v = ParseDateTimeText(text);
  if (!v) {
    if (const auto julian = numberOf(text)) v = FromJulianDay(*julian);
  }
  return v;
}

FieldValue dateTimeValue(const std::optional<DateTime>& v, ColumnKind kind) {
  if (!v || (kind == ColumnKind::dtDate && !v->HasDate())) return {};
  return *v;
}

FieldValue readDateTime(const dbaccess::RowReader& row, int col, StorageClass type, ColumnKind kind) {
  if (type == StorageClass::Integer || type == StorageClass::Float) return dateTimeValue(FromJulianDay(row.Double(col)), kind);
  return dateTimeValue(dateTimeOfText(row.Text(col)), kind);
}

// A value of kind computed from the stored value alone, as ReadValue would
// read it, for the common cases that need no second read: a date kind from
// any number or text, a decimal kind from an integer or a finite real.
// False where the engine's own conversion is needed.
bool valueFromStored(const StoredValue& s, ColumnKind kind, FieldValue& into) {
  if (IsDateTimeKind(kind)) {
    if (const auto* t = std::get_if<std::string>(&s)) into = dateTimeValue(dateTimeOfText(*t), kind);
    else if (const auto* i = std::get_if<std::int64_t>(&s)) into = dateTimeValue(FromJulianDay(static_cast<double>(*i)), kind);
    else if (const auto* d = std::get_if<double>(&s)) into = dateTimeValue(FromJulianDay(*d), kind);
    else return false;
    return true;
  }
  if (kind == ColumnKind::dtBCD || kind == ColumnKind::dtFmtBCD) {
    if (const auto* i = std::get_if<std::int64_t>(&s)) {
      HoldAlternative<Decimal>(into) = Decimal{std::to_string(*i), false};
      return true;
    }
    if (const auto* d = std::get_if<double>(&s)) {
      std::optional<std::string> text = DecimalFromDouble(*d);
      if (!text) return false;  // not finite: the engine's text of it is kept
      Decimal& decimal = HoldAlternative<Decimal>(into);
      decimal.text = std::move(*text);
      decimal.overflow = false;
      return true;
    }
  }
  return false;
}

}  // namespace

bool TextIsTrue(std::string_view text) noexcept {
  if (text.empty()) return false;
  const char c = text[0];
  if (c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
  return dbaccess::equalsNoCase(text, "yes") || dbaccess::equalsNoCase(text, "on");
}

FieldValue ReadValue(const dbaccess::RowReader& row, int col, ColumnKind kind) {
  const StorageClass type = row.Type(col);
  if (type == StorageClass::Null) return {};
  if (IsIntegerKind(kind)) return row.Int64(col);
  if (IsTextKind(kind)) return row.Text(col);
  if (IsByteKind(kind)) return row.Bytes(col);
  switch (kind) {
    case ColumnKind::dtSingle:
    case ColumnKind::dtDouble: return row.Double(col);
    case ColumnKind::dtBoolean: return readBoolean(row, col, type);
    case ColumnKind::dtCurrency: return readCurrency(row, col, type);
    case ColumnKind::dtBCD:
    case ColumnKind::dtFmtBCD: return readDecimal(row, col, type);
    default: return readDateTime(row, col, type, kind);
  }
}

void ReadRow(const dbaccess::RowReader& row, const std::vector<ColumnKind>& kinds, Row& into) {
  // The row's vectors and the buffers of its texts are reused from the row
  // read before: most rows read allocate nothing.
  into.values.resize(kinds.size());
  into.stored.resize(kinds.size());
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const int col = static_cast<int>(c);
    const ColumnKind kind = kinds[c];
    StoredValue& s = into.stored[c];
    FieldValue& v = into.values[c];
    ReadStoredInto(row, col, s);
    // The value stored in the form the kind holds needs no second read.
    if (std::holds_alternative<std::monostate>(s)) {
      v = std::monostate{};
    } else if (const auto* i = std::get_if<std::int64_t>(&s); i && IsIntegerKind(kind)) {
      v = *i;
    } else if (const auto* d = std::get_if<double>(&s); d && (kind == ColumnKind::dtSingle || kind == ColumnKind::dtDouble)) {
      v = *d;
    } else if (const auto* t = std::get_if<std::string>(&s); t && IsTextKind(kind)) {
      HoldAlternative<std::string>(v) = *t;
    } else if (const auto* b = std::get_if<Bytes>(&s); b && IsByteKind(kind)) {
      HoldAlternative<Bytes>(v) = *b;
    } else if (!valueFromStored(s, kind, v)) {
      v = ReadValue(row, col, kind);
    }
  }
}

dbaccess::ParamType StatementParamType(ColumnKind kind) noexcept {
  if (IsIntegerKind(kind) || kind == ColumnKind::dtBoolean) return dbaccess::ParamType::ptInteger;
  if (kind == ColumnKind::dtSingle || kind == ColumnKind::dtDouble) return dbaccess::ParamType::ptFloat;
  if (IsByteKind(kind)) return dbaccess::ParamType::ptBlob;
  return dbaccess::ParamType::ptString;
}

dbaccess::ParamValue StatementValue(const FieldValue& value, ColumnKind kind) {
  struct Visitor {
    ColumnKind kind;
    dbaccess::ParamValue operator()(std::monostate) const { return {}; }
    dbaccess::ParamValue operator()(bool b) const { return std::int64_t{b ? 1 : 0}; }
    dbaccess::ParamValue operator()(std::int64_t i) const { return i; }
    dbaccess::ParamValue operator()(double d) const { return d; }
    dbaccess::ParamValue operator()(const Currency& c) const { return DecimalFromScaled(c.scaled); }
    dbaccess::ParamValue operator()(const Decimal& d) const { return d.text; }
    dbaccess::ParamValue operator()(const DateTime& v) const {
      if (kind == ColumnKind::dtDate) return DateText(v);
      if (kind == ColumnKind::dtTime || !v.HasDate()) return TimeText(v);
      if (v.msec == 0) return DateText(v);
      return DateText(v) + " " + TimeText(v);
    }
    dbaccess::ParamValue operator()(const std::string& s) const { return s; }
    dbaccess::ParamValue operator()(const Bytes& b) const { return dbaccess::Blob(b.begin(), b.end()); }
  };
  return std::visit(Visitor{kind}, value);
}

}  // namespace grid
