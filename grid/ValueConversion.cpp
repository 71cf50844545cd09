#include "grid/ValueConversion.h"

#include <charconv>
#include <string_view>

#include "dbaccess/TextUtil.h"
#include "grid/DecimalText.h"

namespace grid {
namespace {

std::string_view textOf(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string_view();
}

// Text with its trailing characters below code 33 removed.
std::string_view trimmedRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) < 33) --n;
  return s.substr(0, n);
}

FieldValue readBoolean(sqlite3_stmt* st, int col, int type) {
  if (type == SQLITE_INTEGER) return sqlite3_column_int64(st, col) != 0;
  if (type == SQLITE_FLOAT) return sqlite3_column_double(st, col) != 0.0;
  return TextIsTrue(textOf(st, col));
}

FieldValue readCurrency(sqlite3_stmt* st, int col, int type) {
  std::optional<std::int64_t> scaled;
  if (type == SQLITE_INTEGER) scaled = ScaledFromDecimal(std::to_string(sqlite3_column_int64(st, col)));
  else if (type == SQLITE_FLOAT) scaled = ScaledFromDouble(sqlite3_column_double(st, col));
  else scaled = ScaledFromDecimal(textOf(st, col));
  if (!scaled) return {};
  return Currency{*scaled};
}

FieldValue readDecimal(sqlite3_stmt* st, int col, int type) {
  std::optional<std::string> text;
  if (type == SQLITE_INTEGER) text = std::to_string(sqlite3_column_int64(st, col));
  else if (type == SQLITE_FLOAT) text = DecimalFromDouble(sqlite3_column_double(st, col));
  else text = NormalizeDecimal(textOf(st, col));
  // What cannot be made a decimal keeps the engine's text of it, so that it
  // can still be compared with what is stored.
  if (!text) return Decimal{std::string(textOf(st, col)), true};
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

FieldValue readDateTime(sqlite3_stmt* st, int col, int type, ColumnKind kind) {
  std::optional<DateTime> v;
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    v = FromJulianDay(sqlite3_column_double(st, col));
  } else {
    const std::string_view text = textOf(st, col);
    v = ParseDateTimeText(text);
    if (!v) {
      if (const auto julian = numberOf(text)) v = FromJulianDay(*julian);
    }
  }
  if (!v || (kind == ColumnKind::dtDate && !v->HasDate())) return {};
  return *v;
}

}  // namespace

bool TextIsTrue(std::string_view text) noexcept {
  if (text.empty()) return false;
  const char c = text[0];
  if (c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
  return dbaccess::equalsNoCase(text, "yes") || dbaccess::equalsNoCase(text, "on");
}

FieldValue ReadValue(sqlite3_stmt* st, int col, ColumnKind kind) {
  const int type = sqlite3_column_type(st, col);
  if (type == SQLITE_NULL) return {};
  if (IsIntegerKind(kind)) return static_cast<std::int64_t>(sqlite3_column_int64(st, col));
  if (IsTextKind(kind)) return std::string(trimmedRight(textOf(st, col)));
  if (IsByteKind(kind)) {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, col));
    return Bytes(p, p + sqlite3_column_bytes(st, col));
  }
  switch (kind) {
    case ColumnKind::dtSingle:
    case ColumnKind::dtDouble: return sqlite3_column_double(st, col);
    case ColumnKind::dtBoolean: return readBoolean(st, col, type);
    case ColumnKind::dtCurrency: return readCurrency(st, col, type);
    case ColumnKind::dtBCD:
    case ColumnKind::dtFmtBCD: return readDecimal(st, col, type);
    default: return readDateTime(st, col, type, kind);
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
