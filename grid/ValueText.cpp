#include "grid/ValueText.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <QDate>
#include <QTime>

#include "dbaccess/TextUtil.h"

namespace grid {
namespace {

// Bytes as text of the Windows "ANSI" code page 1252, one character per
// byte; the five bytes the code page leaves undefined keep their value.
std::string fromAnsi(const Bytes& bytes) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) dbaccess::AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  return out;
}

// Bytes taken pairwise as UTF-16 code units, low byte first; an odd last
// byte is a unit of its own, and a surrogate without its partner becomes
// U+FFFD.
std::string fromUtf16Pairs(const Bytes& bytes) {
  std::string out;
  const std::size_t n = bytes.size();
  auto unit = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>(bytes[i] | (i + 1 < n ? bytes[i + 1] << 8 : 0));
  };
  for (std::size_t i = 0; i < n; i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        dbaccess::AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    dbaccess::AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
  }
  return out;
}

std::string withSeparator(std::string text, std::string_view separator) {
  const auto dot = text.find('.');
  if (dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

std::string descriptor(const char* name, bool isNull) {
  std::string d = std::string("(") + name + ")";
  if (!isNull)
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return d;
}

const char* descriptorName(const ColumnInfo& column) {
  switch (column.kind) {
    case ColumnKind::dtMemo: return "Memo";
    case ColumnKind::dtWideMemo: return "WideMemo";
    case ColumnKind::dtBlob: return "Blob";
    case ColumnKind::dtXML: return "xml";
    case ColumnKind::dtByteString: return column.fixedLength ? "Bytes" : "VarBytes";
    default: return nullptr;
  }
}

// A date and time in the regional formats: from their plans where they
// were laid out, else by the locale.
std::string dateTimeText(const DateTime& v, ColumnKind kind, const RegionalFormats& f) {
  const bool showDate = v.HasDate() && kind != ColumnKind::dtTime;
  const bool showTime = kind != ColumnKind::dtDate && (kind == ColumnKind::dtTime || !v.HasDate() || v.msec != 0);
  const RegionalPlans* plans = f.Plans();
  std::string out;
  if (showDate) {
    if (plans && plans->shortDate) plans->shortDate->AppendDate(out, v.day);
    else out = f.locale.toString(QDate::fromJulianDay(v.day), f.shortDateFormat).toStdString();
  }
  if (showTime) {
    if (showDate) out += ' ';
    if (plans && plans->longTime) plans->longTime->AppendTime(out, v.msec);
    else out += f.locale.toString(QTime::fromMSecsSinceStartOfDay(v.msec), f.longTimeFormat).toStdString();
  }
  return out;
}

// The text both forms share; for the kinds whose two texts differ, the
// AsString form.
std::string plainText(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& f) {
  const std::string sep = f.DecimalSeparatorText();
  struct Visitor {
    const ColumnInfo& column;
    const RegionalFormats& f;
    const std::string& sep;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FormatGeneral(d, 15, sep); }
    std::string operator()(const Currency& c) const {
      return FormatGeneral(static_cast<double>(c.scaled) / 10000.0, 15, sep);
    }
    std::string operator()(const Decimal& d) const { return d.overflow ? kBcdOverflow : withSeparator(d.text, sep); }
    std::string operator()(const DateTime& v) const { return dateTimeText(v, column.kind, f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Bytes& b) const {
      return column.kind == ColumnKind::dtByteString ? fromUtf16Pairs(b) : fromAnsi(b);
    }
  };
  return std::visit(Visitor{column, f, sep}, value);
}

}  // namespace

namespace {

// A number in scientific form ([-]d.ddde[+-]xx, as to_chars writes it) laid
// out in the general form with at most `digits` digits before the point:
// trailing zeros dropped, fixed notation while the integer part has no more
// digits than that and the value is at least 0.0001 in magnitude, else
// scientific with "E" and an exponent without "+" and leading zeros.
std::string layOutGeneral(std::string_view s, int digits, std::string_view decimalSeparator) {
  const bool negative = s[0] == '-';
  const auto e = s.find('e');
  const std::size_t exponentStart = e + 1 + (s[e + 1] == '+' ? 1 : 0);
  int exponent = 0;
  std::from_chars(s.data() + exponentStart, s.data() + s.size(), exponent);
  std::string mantissa;
  for (char c : s.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') mantissa += c;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

  std::string out = negative ? "-" : "";
  const int len = static_cast<int>(mantissa.size());
  if (exponent >= -4 && exponent < digits) {
    if (exponent < 0) {
      out += "0";
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += mantissa;
    } else if (len <= exponent + 1) {
      out += mantissa;
      out.append(static_cast<std::size_t>(exponent + 1 - len), '0');
    } else {
      out += mantissa.substr(0, static_cast<std::size_t>(exponent + 1));
      out += decimalSeparator;
      out += mantissa.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
  }
  out += mantissa[0];
  if (len > 1) {
    out += decimalSeparator;
    out += mantissa.substr(1);
  }
  return out + "E" + std::to_string(exponent);
}

// The texts of the values no finite number has.
const char* specialText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  return nullptr;
}

}  // namespace

std::string FormatGeneral(double value, int digits, std::string_view decimalSeparator) {
  if (const char* special = specialText(value)) return special;
  // Built with to_chars, which never looks at the C library's locale: the
  // only decimal separator in the result is the one given.
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1).ptr;
  return layOutGeneral(std::string_view(buf, static_cast<std::size_t>(end - buf)), digits, decimalSeparator);
}

std::string FormatShortest(double value, std::string_view decimalSeparator) {
  if (const char* special = specialText(value)) return special;
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  return layOutGeneral(std::string_view(buf, static_cast<std::size_t>(end - buf)), 17, decimalSeparator);
}

std::string DisplayText(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats) {
  if (const char* name = descriptorName(column)) return descriptor(name, IsNull(value));
  if (const auto* d = std::get_if<double>(&value))
    return FormatGeneral(*d, column.kind == ColumnKind::dtSingle ? 7 : 15, formats.DecimalSeparatorText());
  if (const auto* c = std::get_if<Currency>(&value))
    return formats.locale.toCurrencyString(static_cast<double>(c->scaled) / 10000.0).toStdString();
  return plainText(value, column, formats);
}

std::string AsString(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats) {
  return plainText(value, column, formats);
}

}  // namespace grid
